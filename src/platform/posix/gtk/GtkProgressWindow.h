#pragma once
#include "WindowingApi.h"

namespace kolvex::gtk {

// A small modal window that follows a print on the printing thread: it
// dispatches GTK's pending events at every page, so it shows and answers
// while no main loop runs. Null when there is no screen or GTK's main
// context belongs to another thread.
KolvexProgressWindow* OpenGtkProgress(const char* title);
// False once the user pressed Cancelar or closed the window.
bool ShowGtkProgressPage(KolvexProgressWindow* window, int page);
void ShowGtkProgressSending(KolvexProgressWindow* window);
void CloseGtkProgress(KolvexProgressWindow* window);

}  // namespace kolvex::gtk
