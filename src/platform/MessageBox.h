#pragma once
#include <string>

namespace kolvex {

// Shows a modal box with the text and an OK button, centred on the screen,
// and returns when it is closed. False, at once, when there is no screen.
bool ShowMessageBox(const std::string& text);

}  // namespace kolvex
