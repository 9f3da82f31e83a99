/*
 * Joins a report's preview document, whose pages are generated on another thread, to the window
 * that asks for page counts, sizes and drawing. Each query takes what the document has at that
 * moment, and a page not yet there falls back to the report's paper size or is not painted.
 */
#include "platform/posix/PreviewSession.h"

#include <utility>

#include "engine/QuickRep.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/PangoTextMetrics.h"

namespace kolvex {

// The document gets a factory rather than metrics, so that the pango objects for measuring are
// separate from those Paint creates for itself.
PreviewSession::PreviewSession(TQuickRep& report, PreviewCommands commands)
    : report_(report),
      document_(report, std::move(commands), [] { return std::make_unique<PangoTextMetrics>(); }) {}

// Generation is stopped while every member still exists; fonts_ would otherwise be destroyed
// first.
PreviewSession::~PreviewSession() { document_.Stop(); }

int PreviewSession::Pages(bool& generating) {
  const PreviewDocument::State state = document_.Current();
  generating = state.Generating;
  // The generating flag is already set here, so the caller has it even when this throws.
  if (std::exception_ptr failure = document_.TakeFailure()) std::rethrow_exception(failure);
  return state.Pages;
}

void PreviewSession::PageSize(int page, double& widthMM, double& lengthMM) {
  // The shared pointer keeps the page alive while it is read, whatever the document does with it
  // meanwhile.
  const std::shared_ptr<const Page> shown = document_.PageAt(page);
  widthMM = shown ? shown->WidthMM : report_.Page.Width();
  lengthMM = shown ? shown->LengthMM : report_.Page.Length();
}

// The run waits between bands meanwhile.
void PreviewSession::Paint(int page, cairo_t* cr, double pixelsPerMM) {
  // Held to the end of the method, so it covers fetching the page, reading the totals and drawing.
  const PreviewDocument::Painting painting(document_);
  const std::shared_ptr<const Page> shown = document_.PageAt(page);
  if (!shown || pixelsPerMM <= 0) return;
  if (!fonts_) fonts_ = std::make_unique<PangoTextMetrics>();
  PaintOptions options;
  // Pixels per millimetre times 25.4 millimetres per inch: 4 becomes 101.6 dpi.
  options.Dpi = pixelsPerMM * 25.4;
  options.SnapToPixels = true;
  const DocumentTotals totals = document_.Totals();
  CairoPainter painter(*fonts_, totals, options);
  cairo_save(cr);
  cairo_scale(cr, pixelsPerMM, pixelsPerMM);
  cairo_rectangle(cr, 0, 0, shown->WidthMM, shown->LengthMM);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  painter.Paint(cr, *shown);
  cairo_restore(cr);
}

}  // namespace kolvex
