#include "platform/MessageBox.h"

#include "engine/TextEncoding.h"
#include "platform/posix/WindowingModule.h"

namespace kolvex {

// Called while errors are being reported: it must not throw itself.
bool ShowMessageBox(const std::string& text) {
  try {
    const KolvexWindowingApi* module = WindowingModule();
    return module && module->MessageBox(ToUtf8(text).c_str()) != 0;
  } catch (...) {
    return false;
  }
}

}  // namespace kolvex
