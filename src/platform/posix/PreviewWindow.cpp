/*
 * Presents a preview session to the windowing module as a C table of function pointers plus one
 * opaque pointer, which the module hands back on each call. The callbacks turn that pointer into
 * the session again and forward to it or to its document. Work that may throw runs through one
 * wrapper that shows the error and yields 0, so a caller sees a plain result. The table borrows
 * the session and the title, and both must outlive the modal call that uses it.
 */
#include "platform/posix/PreviewWindow.h"

#include <exception>
#include <functional>
#include <iterator>
#include <new>
#include <string>

#include "engine/KolvexError.h"
#include "engine/Messages.h"
#include "engine/PreviewChoices.h"
#include "engine/QRPrinter.h"
#include "platform/posix/PreviewSession.h"
#include "platform/posix/WindowingModule.h"

namespace kolvex {
namespace {

// The cast is valid because Self is set from a PreviewSession pointer; it must stay exactly that
// type.
PreviewSession& Of(void* self) { return *static_cast<PreviewSession*>(self); }
PreviewDocument& Document(void* self) { return Of(self).Document(); }

// The module calls in through C: every failure ends as a message, shown on
// the window's thread, and never as an exception.
int Reported(const std::function<void()>& work) noexcept {
  try {
    work();
    return 1;
  } catch (...) {
    // Called inside the handler, while the exception is still the current one.
    ShowCurrentError();
  }
  return 0;
}

// Any state other than fit and width opens at actual size.
int ZoomOf(TQRZoomState zoom) {
  switch (zoom) {
    case qrZoomToFit:
      return KOLVEX_ZOOM_PAGE;
    case qrZoomToWidth:
      return KOLVEX_ZOOM_WIDTH;
    default:
      return KOLVEX_ZOOM_ACTUAL;
  }
}

// The core's lists as the module's C table takes them.
struct ExportLists {
  // Both arrays are filled with the same index, so a label always stands beside its format.
  ExportLists() {
    std::size_t i = 0;
    for (const PreviewFileKind& kind : kPreviewExportKinds) {
      Formats[i] = kind.Format;
      Labels[i] = kind.Label;
      ++i;
    }
  }
  // The extra element stays null and marks the end of the list, as no count is passed along.
  const char* Formats[std::size(kPreviewExportKinds) + 1] = {};
  const char* Labels[std::size(kPreviewExportKinds) + 1] = {};
};
// Static, so the pointers copied into the table stay valid after DocumentFor returns.
const ExportLists kExportLists;

// The lambdas capture nothing, which is what lets them convert to C function pointers; all state
// arrives through self.
KolvexPreviewDocument DocumentFor(PreviewSession& session, const std::string& title,
                                  TQRZoomState zoom) {
  KolvexPreviewDocument d{};
  d.Self = &session;
  // Borrowed, not copied: the string has to live as long as the table is in use.
  d.Title = title.c_str();
  d.InitialZoom = ZoomOf(zoom);
  d.ExportFormats = kExportLists.Formats;
  d.ExportLabels = kExportLists.Labels;
  d.SavedReportLabel = kPreviewSavedReport.Label;
  d.ZoomStep = kPreviewZoomStep;
  d.MinZoom = kPreviewMinZoom;
  d.MaxZoom = kPreviewMaxZoom;
  d.Start = [](void* self, void (*wake)(void*), void* data) {
    // The inner closure copies wake and data, since generation may call it after Start has
    // returned.
    Reported([&] { Document(self).Generate([wake, data] { wake(data); }); });
  };
  d.Cancel = [](void* self) { Reported([&] { Document(self).Cancel(); }); };
  d.Finish = [](void* self) { Reported([&] { Document(self).Finish(); }); };
  d.Pages = [](void* self, int* generating) {
    int pages = 0;
    bool more = false;
    // If the session throws, the count stays 0 while the flag keeps what the session had already
    // stored.
    Reported([&] { pages = Of(self).Pages(more); });
    if (generating) *generating = more ? 1 : 0;
    return pages;
  };
  d.PageSize = [](void* self, int page, double* widthMM, double* lengthMM) {
    *widthMM = *lengthMM = 0;
    // The sizes were zeroed beforehand, so a failure leaves the module with 0 x 0 rather than
    // unset values.
    Reported([&] { Of(self).PageSize(page, *widthMM, *lengthMM); });
  };
  d.Paint = [](void* self, int page, cairo_t* cr, double pixelsPerMM) {
    Reported([&] { Of(self).Paint(page, cr, pixelsPerMM); });
  };
  d.PrinterCount = [](void*) {
    int count = 0;
    Reported([&] { count = static_cast<int>(TQRPrinter::Instance().Printers().size()); });
    return count;
  };
  d.PrinterName = [](void*, int index) -> const char* {
    const char* name = nullptr;
    Reported([&] {
      const auto& printers = TQRPrinter::Instance().Printers();
      // An index outside the list gives null, for example when the list has shrunk since it was
      // counted.
      if (index >= 0 && index < static_cast<int>(printers.size()))
        name = printers[static_cast<std::size_t>(index)].c_str();
    });
    return name;
  };
  d.ChosenPrinter = [](void* self, int* index, int* copies) {
    *index = Document(self).PrinterIndex();
    *copies = Document(self).Copies();
  };
  d.ChoosePrinter = [](void* self, int index, int copies) {
    Document(self).ChoosePrinter(index, copies);
  };
  // Returns 1 when the work finished and 0 when its error has been shown, as Save, Export and Open
  // do.
  d.Print = [](void* self) { return Reported([&] { Document(self).Print(); }); };
  d.Save = [](void* self, const char* path) {
    return Reported([&] { Document(self).Save(path); });
  };
  d.Export = [](void* self, const char* path, const char* format) {
    return Reported([&] { Document(self).Export(path, format); });
  };
  d.Open = [](void* self, const char* path) {
    return Reported([&] { Document(self).Open(path); });
  };
  return d;
}

}  // namespace

// False also when the module loaded but its Preview call returned 0.
bool ShowPreviewWindow(PreviewSession& session, const std::string& titleUtf8, TQRZoomState zoom) {
  const KolvexWindowingApi* module = WindowingModule();
  if (!module) return false;
  // A local is enough, because the preview is modal and the table is needed until it returns.
  const KolvexPreviewDocument document = DocumentFor(session, titleUtf8, zoom);
  const bool shown = module->Preview(&document) != 0;
  // The module stops generation before it returns; this is the backstop.
  session.Document().Stop();
  return shown;
}

}  // namespace kolvex
