#include "platform/MessageBox.h"

namespace kolvex {

bool ShowMessageBox(const std::string&) { return false; }  // no screen module yet

}  // namespace kolvex
