#pragma once
#include <functional>

namespace kolvex::gtk {

// True when GTK can be used in this process: the host already opened a
// display, or GTK starts now on the calling thread. Starting leaves the
// host's locale alone.
bool StartGtk();

// Runs the work where GTK may be used: on this thread when it can own GTK's
// main context (nobody runs it, or this thread does, as a host with a GTK
// main loop of its own); otherwise on the thread that runs it, waiting for
// the work to end there.
void OnGtkThread(const std::function<void()>& work);

// Dispatches what is pending, without waiting: windows appear, change and go
// away on screen while no main loop runs.
void DispatchPending();

}  // namespace kolvex::gtk
