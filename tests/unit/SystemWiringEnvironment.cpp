// The unit tests run on this system's services, as the library does; a test
// that needs others installs fakes (FakeSystem.h).
#include <gtest/gtest.h>

#include "lib/SystemWiring.h"

namespace {

class WiredSystem : public ::testing::Environment {
 public:
  void SetUp() override { kolvex::WireSystem(); }
};

[[maybe_unused]] ::testing::Environment* const g_wiredSystem =
    ::testing::AddGlobalTestEnvironment(new WiredSystem);

}  // namespace
