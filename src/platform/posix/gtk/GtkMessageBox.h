#pragma once

namespace kolvex::gtk {

// A modal dialog with the text and an OK button, centred on the screen;
// returns once it is closed. False at once when there is no screen.
bool ShowGtkMessageBox(const char* text);

}  // namespace kolvex::gtk
