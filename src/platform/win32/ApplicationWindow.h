#pragma once
#include <windows.h>

namespace kolvex {

// The library's module handle, recorded by the entry point.
void SetLibraryInstance(HINSTANCE instance);
HINSTANCE LibraryInstance();

// The library's hidden application window, owner of the windows that the
// library shows. Created on first need, on the calling thread, and never
// shown; null when it cannot be created.
HWND ApplicationWindow();

// True when the window exists and belongs to the calling thread, the only
// thread that may use it as an owner without tying two input queues together.
bool IsApplicationWindowOfThisThread(HWND window);

// Destroys the window when the calling thread owns it (the library is being
// unloaded); a window of another thread goes with that thread.
void CloseApplicationWindow();

}  // namespace kolvex
