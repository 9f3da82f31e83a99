#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/BarsOnDots.h"
#include "engine/PageStream.h"
#include "lib/ExportFormat.h"
#include "render/ExportBackend.h"

namespace kolvex {

class TQuickRep;

// One way out into a file, by the name hosts give its format. Write is
// required; the others may be null.
struct Exporter {
  std::string_view Name;
  // Writes pages laid out with the backend's metrics. Pages written; throws KolvexError.
  int (*Write)(ExportBackend& backend, const ExportJob& job);
  // Before the run: throws KolvexError when the report cannot go out in this format.
  void (*Check)(const TQuickRep& report, const ExportFormat& format);
  // For a run, so its pages need not all be held: a stream to the path. Null
  // for a format that must know the totals before it draws a page: a run
  // spools its pages (PageSpool) and Write reads them back.
  std::unique_ptr<PageStream> (*Stream)(ExportBackend& backend, const std::string& path,
                                        const std::string& titleUtf8);
  // The dots the output is drawn on, for the layout's warnings (a cut text,
  // a barcode too small); null for a format drawn at no resolution of its
  // own, which is made for the reference of the printers it will meet.
  OutputDots (*Dots)(const TQuickRep& report, const ExportFormat& format);
};

// The dots of that format's output for the report.
OutputDots OutputDotsOf(const Exporter& exporter, const TQuickRep& report,
                        const ExportFormat& format);

// Every format ExportRep and the previews can write, on every system.
std::span<const Exporter> Exporters();

// The format of that name; throws KolvexError naming it when there is none.
const Exporter& FindExporter(const std::string& name);

}  // namespace kolvex
