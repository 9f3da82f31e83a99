/*
 * Keeps one hidden window for the library, made on demand and remade when its thread has ended. A
 * mutex guards the window handle when it is made or closed. The module handle is recorded without
 * the lock, or looked up when none was recorded.
 */
#include "platform/win32/ApplicationWindow.h"

#include <mutex>

namespace kolvex {
namespace {

constexpr char kClassName[] = "KolvexAplicacion";

HINSTANCE g_instance = nullptr;
HWND g_window = nullptr;
std::mutex g_mutex;

HINSTANCE ModuleOfThisCode() {
  if (g_instance) return g_instance;
  HMODULE module = nullptr;
  // Finds the module from this function's address. The reference count stays unchanged, so asking
  // does not keep the library loaded.
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ModuleOfThisCode), &module);
  return module;
}

HWND CreateHiddenWindow() {
  HINSTANCE instance = ModuleOfThisCode();
  WNDCLASSA windowClass{};
  // The system's own procedure: a window that outlives an unload never calls into freed code.
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  // The class may remain from an earlier window, and that registration serves again.
  if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, "Kolvex", WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, instance, nullptr);
}

}  // namespace

void SetLibraryInstance(HINSTANCE instance) { g_instance = instance; }

HINSTANCE LibraryInstance() { return ModuleOfThisCode(); }

HWND ApplicationWindow() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A window made on a thread that has ended was destroyed with it.
  if (!g_window || !IsWindow(g_window)) g_window = CreateHiddenWindow();
  return g_window;
}

bool IsApplicationWindowOfThisThread(HWND window) {
  return window && IsWindow(window) &&
         GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

void CloseApplicationWindow() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (IsApplicationWindowOfThisThread(g_window)) {
    // Only the creating thread can destroy a window, and a class cannot be unregistered while a
    // window of it exists, hence the test and the order.
    DestroyWindow(g_window);
    UnregisterClassA(kClassName, ModuleOfThisCode());
  }
  g_window = nullptr;
}

}  // namespace kolvex
