// The module's one export: the table of its functions. Nothing thrown
// inside ever crosses into the library.
#include "GtkContext.h"
#include "GtkMessageBox.h"
#include "GtkPreviewWindow.h"
#include "GtkProgressWindow.h"
#include "WindowingApi.h"

namespace kolvex::gtk {
namespace {

// Runs work and turns anything it throws into onFailure, whose type also fixes the result type.
// Each caller picks the value that means failure in its own function.
template <class R, class F>
R Safely(R onFailure, F&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return onFailure;
  }
}

int HasScreen() {
  return Safely(0, [] { return StartGtk() ? 1 : 0; });
}

int MessageBox(const char* text) {
  return Safely(0, [&] { return ShowGtkMessageBox(text ? text : "") ? 1 : 0; });
}

// A null document answers 0 before it is dereferenced.
int Preview(const KolvexPreviewDocument* document) {
  return Safely(0, [&] { return document && RunGtkPreview(*document) ? 1 : 0; });
}

// The type is spelled out because a bare nullptr would deduce std::nullptr_t.
KolvexProgressWindow* OpenProgress(const char* title) {
  return Safely<KolvexProgressWindow*>(nullptr, [&] { return OpenGtkProgress(title); });
}

int ProgressPage(KolvexProgressWindow* window, int page) {
  // Here 1 means carry on, so neither a null window nor an exception cancels the print.
  return Safely(1, [&] { return !window || ShowGtkProgressPage(window, page) ? 1 : 0; });
}

void ProgressSending(KolvexProgressWindow* window) {
  // The 0 is a dummy, since Safely needs a value to return.
  Safely(0, [&] {
    if (window) ShowGtkProgressSending(window);
    return 0;
  });
}

void CloseProgress(KolvexProgressWindow* window) {
  Safely(0, [&] {
    if (window) CloseGtkProgress(window);
    return 0;
  });
}

// Filled by position, so the order must follow the fields of KolvexWindowingApi.
constexpr KolvexWindowingApi kApi = {
    KOLVEX_WINDOWING_VERSION,
    sizeof(KolvexWindowingApi),
    HasScreen,
    MessageBox,
    Preview,
    OpenProgress,
    ProgressPage,
    ProgressSending,
    CloseProgress,
};

}  // namespace
}  // namespace kolvex::gtk

extern "C" __attribute__((visibility("default"))) const KolvexWindowingApi* KolvexWindowingModule(
    uint32_t version) {
  // Only an exact match is served: with version 3, asking for 2 or 4 gives null. The table is
  // static, so the caller must not free it.
  return version == KOLVEX_WINDOWING_VERSION ? &kolvex::gtk::kApi : nullptr;
}
