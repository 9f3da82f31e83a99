#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/SystemServices.h"

namespace kolvex {

// Replaces some of the system services for the life of a test and puts the
// previous ones back.
class FakeSystem {
 public:
  FakeSystem() : previous_(System()) {}
  ~FakeSystem() { InstallSystemServices(std::move(previous_)); }
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  // The installed printers, the first the default (none when the list is empty).
  void SetPrinters(std::vector<std::string> names) {
    SystemServices services = System();
    services.ListPrinters = [names = std::move(names)] {
      return PrinterList{names, names.empty() ? -1 : 0};
    };
    InstallSystemServices(std::move(services));
  }

  void Install(SystemServices services) { InstallSystemServices(std::move(services)); }

 private:
  SystemServices previous_;
};

}  // namespace kolvex
