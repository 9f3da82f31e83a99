/*
 * Holds the table of export formats and the small adapters that give every writer the same
 * signature. A caller finds an entry by name, may run its check before the report is laid out, and
 * then either streams pages as they are finished or hands a complete job to the write function.
 * The backend supplies what depends on the platform: PDF fonts, PNG drawing, metafile conversion
 * and the dot raster.
 */
#include "lib/Exporters.h"

#include "engine/KolvexError.h"
#include "engine/QuickRep.h"
#include "engine/SavedReport.h"
#include "engine/ThermalPrinter.h"
#include "lib/EscPosOutput.h"
#include "render/HtmlExport.h"
#include "render/PaperSize.h"
#include "render/PdfDocument.h"
#include "render/PdfPlatform.h"
#include "render/PngPageSize.h"
#include "render/XlsxWorkbookWriter.h"

namespace kolvex {
namespace {

int WritePdf(ExportBackend& backend, const ExportJob& job) {
  const std::unique_ptr<PdfPlatform> fonts = backend.PdfFonts();
  return WritePdfDocument(job.Pages, job.Totals, *fonts, job.Path, job.TitleUtf8);
}

// Each page written as the layout finishes it, and let go.
class PdfStream : public PageStream {
 public:
  // The writer is built on *fonts_, so fonts_ must be declared before writer_: members are built
  // in that order and destroyed in reverse, which keeps the fonts alive as long as the writer.
  PdfStream(ExportBackend& backend, const std::string& path, const std::string& titleUtf8)
      : fonts_(backend.PdfFonts()), writer_(*fonts_, path, titleUtf8) {}
  void AddPage(Page&& page) override { writer_.AddPage(page); }
  int Finish(const DocumentTotals& totals) override { return writer_.Finish(totals); }

 private:
  std::unique_ptr<PdfPlatform> fonts_;
  PdfDocumentWriter writer_;
};

std::unique_ptr<PageStream> StreamPdf(ExportBackend& backend, const std::string& path,
                                      const std::string& titleUtf8) {
  return std::make_unique<PdfStream>(backend, path, titleUtf8);
}

int WritePng(ExportBackend& backend, const ExportJob& job) { return backend.WritePng(job); }

int WriteHtml(ExportBackend& backend, const ExportJob& job) {
  HtmlOptions options;
  options.TitleUtf8 = job.TitleUtf8;
  // The callback holds the backend by reference and must not be called after the backend is gone.
  options.MetafileToPng = [&backend](const std::shared_ptr<const TPicture>& picture, double widthMM,
                                     double heightMM) {
    return backend.MetafileToPng(picture, widthMM, heightMM);
  };
  return ExportHtml(job.Pages, job.Totals, job.Path, options);
}

int WriteXlsx(ExportBackend&, const ExportJob& job) {
  return ExportXlsxWorkbook(job.Pages, job.Totals, job.Path, job.TitleUtf8);
}

int WriteKvx(ExportBackend&, const ExportJob& job) {
  SaveReport(job.Pages, job.Totals, job.Path);
  return static_cast<int>(job.Pages.Count());
}

// The head is the report's printer's, or, for a saved report, the pages' own.
int WriteEscPos(ExportBackend& backend, const ExportJob& job) {
  const ThermalHead head = job.Report ? ThermalHeadOf(*job.Report) : ThermalHeadOf(job.Pages);
  // The raster is made at the head's own resolution, so the dots drawn and the dots printed are
  // the same size.
  const std::unique_ptr<DotRaster> dots = backend.Dots(job.Totals, head.Dpi);
  return ExportEscPos(job.Pages, head, *dots, job.Path);
}

// A printer that cannot be is not run for.
void CheckEscPos(const TQuickRep& report, const ExportFormat&) { ThermalHeadOf(report); }

// A sheet too large to draw is not run for; a roll's length is judged once
// laid out, and a size no format holds by the page rule every format keeps.
void CheckPng(const TQuickRep& report, const ExportFormat& format) {
  // A length of 0 or less is not yet known, so the width stands in for it and the size rule judges
  // the width alone: 80 by 0 is tested as 80 by 80. A size that fails the rule skips the PNG check
  // here and is left to the page rule.
  const double width = report.Page.Width(), length = report.Page.Length();
  if (PaperSizeFits(width, length > 0 ? length : width))
    CheckPngPageSize(width, length, format.PngDpi);
}

OutputDots PngDots(const TQuickRep&, const ExportFormat& format) { return {format.PngDpi, true}; }
OutputDots EscPosDots(const TQuickRep& report, const ExportFormat&) {
  return {static_cast<double>(ThermalHeadOf(report).Dpi), true};
}

// The columns follow Exporter's fields: name, write, check, stream, dots. A null is a step the
// format does not have, so callers must test the last three before calling them. Only pdf has a
// stream.
constexpr Exporter kFormats[] = {
    {"pdf", WritePdf, nullptr, StreamPdf, nullptr},
    {"png", WritePng, CheckPng, nullptr, PngDots},
    {"html", WriteHtml, nullptr, nullptr, nullptr},
    {"xlsx", WriteXlsx, nullptr, nullptr, nullptr},
    {"kvx", WriteKvx, nullptr, nullptr, nullptr},
    {"escpos", WriteEscPos, CheckEscPos, nullptr, EscPosDots},
};

}  // namespace

// The table is a constant with static lifetime, so the span, and the references FindExporter
// returns, stay valid for the whole run.
std::span<const Exporter> Exporters() { return kFormats; }

const Exporter& FindExporter(const std::string& name) {
  // The match is exact, case included: "pdf" is found and "PDF" throws, so the name must already
  // be in small letters.
  for (const Exporter& format : kFormats)
    if (format.Name == name) return format;
  throw KolvexError("ERROR: Formato de exportacion desconocido: " + name);
}

OutputDots OutputDotsOf(const Exporter& exporter, const TQuickRep& report,
                        const ExportFormat& format) {
  // A format without a dots function gets a default OutputDots, meaning no resolution of its own.
  return exporter.Dots ? exporter.Dots(report, format) : OutputDots{};
}

}  // namespace kolvex
