#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/ThermalPrinter.h"
#include "render/PngPagePath.h"

namespace kolvex {

class GdiTextMetrics;
class TQuickRep;

// The export formats of the Windows build: "kvx" and "html" as on every
// system, "png" and "escpos" drawn by GDI, "pdf" and "xlsx" by our own
// writers.
// Anything else throws a KolvexError that says the format is not available
// here, or unknown.
void CheckGdiExportFormat(const std::string& kind);

// Writes pages laid out with `metrics` (a run's, or a saved report's) in one
// of those formats. Returns the pages written; throws KolvexError.
int WritePagesWithGdi(const std::string& kind, const std::vector<Page>& pages,
                      const DocumentTotals& totals, GdiTextMetrics& metrics,
                      const std::string& path, const std::string& titleUtf8,
                      const ThermalHead& head, double pngDpi = kDefaultPngDpi);

// Runs the report (a new run from the first record) and writes its pages.
int ExportReportWithGdi(TQuickRep& report, const std::string& path, const std::string& kind,
                        const ThermalHead& head, double pngDpi = kDefaultPngDpi);

}  // namespace kolvex
