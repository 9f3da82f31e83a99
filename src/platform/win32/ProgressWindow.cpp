// The window that shows how far a print has got, on the printing thread.
#include "platform/ProgressWindow.h"

#include <windows.h>

#include <memory>
#include <string>

#include "engine/Progress.h"
#include "engine/QuickRep.h"
#include "platform/win32/ApplicationWindow.h"
#include "platform/win32/InteractiveScreen.h"
#include "platform/win32/LibraryText.h"

namespace kolvex {
namespace {

constexpr wchar_t kClassName[] = L"KolvexProgreso";
constexpr int kWidth = 320, kHeight = 110;

// The system's own window procedure: nothing of this library runs inside the
// window's messages, so a message dispatched at any time is harmless.
bool RegisterProgressClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = LibraryInstance();
  windowClass.hCursor = LoadCursor(nullptr, IDC_WAIT);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  return RegisterClassW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

class ProgressWindow : public ProgressReporter {
 public:
  static std::unique_ptr<ProgressReporter> Open(const TQuickRep& report) {
    if (!HasInteractiveScreen() || !RegisterProgressClass()) return nullptr;
    std::unique_ptr<ProgressWindow> progress(new ProgressWindow);
    if (!progress->Create(report)) return nullptr;
    return progress;
  }

  ~ProgressWindow() override {
    if (window_) DestroyWindow(window_);
    // No window of the class is left: it goes, so an unloaded library leaves none behind.
    UnregisterClassW(kClassName, LibraryInstance());
  }

  bool PageGenerated(int pageNumber) override {
    Show(L"Generando p\u00e1gina " + std::to_wstring(pageNumber));
    return true;
  }

  void Sending() override { Show(L"Enviando a la impresora\u2026"); }

 private:
  ProgressWindow() = default;

  bool Create(const TQuickRep& report) {
    // Above the window the user is looking at: the host's, or the preview's.
    HWND owner = GetActiveWindow();
    if (!owner) owner = ApplicationWindow();
    if (owner && GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId()) owner = nullptr;
    std::wstring title = L"Imprimiendo";
    if (!report.ReportTitle.empty()) title += L" - " + WideFromLibrary(report.ReportTitle);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kClassName, title.c_str(),
                              WS_POPUP | WS_CAPTION | WS_BORDER, x, y, kWidth, kHeight, owner,
                              nullptr, LibraryInstance(), nullptr);
    if (!window_) return false;
    RECT client{};
    GetClientRect(window_, &client);
    text_ =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, 0, 0,
                        client.right, client.bottom, window_, nullptr, LibraryInstance(), nullptr);
    if (text_)
      SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    return true;
  }

  void Show(const std::wstring& text) {
    if (text_) SetWindowTextW(text_, text.c_str());
    UpdateWindow(window_);
    // Only this window's own messages: the host's stay queued until the print is done.
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (text_)
      while (PeekMessageW(&message, text_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  HWND window_ = nullptr;
  HWND text_ = nullptr;
};

}  // namespace

std::unique_ptr<ProgressReporter> OpenProgressWindow(const TQuickRep& report) {
  return ProgressWindow::Open(report);
}

}  // namespace kolvex
