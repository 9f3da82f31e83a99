#pragma once
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/PreviewCommands.h"
#include "engine/PreviewDocument.h"

namespace kolvex {

class TQuickRep;
class PangoTextMetrics;

// The preview document as the GTK window sees it: the pages generated on a
// thread of the document's own, measured there with pango, and painted with
// cairo on the window's thread with metrics of that thread (pango is not
// shared between threads).
class PreviewSession {
 public:
  PreviewSession(TQuickRep& report, PreviewCommands commands);
  ~PreviewSession();
  PreviewSession(const PreviewSession&) = delete;
  PreviewSession& operator=(const PreviewSession&) = delete;

  PreviewDocument& Document() { return document_; }

  // Pages ready so far. The first call after a run failed throws its error,
  // on the calling thread; the pages made before it stay.
  int Pages(bool& generating);
  // The report's page while the page is not there yet.
  void PageSize(int page, double& widthMM, double& lengthMM);
  void Paint(int page, cairo_t* cr, double pixelsPerMM);

 private:
  TQuickRep& report_;
  PreviewDocument document_;
  std::unique_ptr<PangoTextMetrics> fonts_;  // the window thread's
};

}  // namespace kolvex
