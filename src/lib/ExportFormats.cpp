/*
 * Maps format names to writer functions through a constant table. FindExportFormat picks an entry,
 * and its Write takes the backend and the job and returns the page count. PDF and PNG are drawn by
 * the backend, HTML borrows it only for metafiles, and XLSX and KVX do not use it.
 */
#include "lib/ExportFormats.h"

#include "engine/KolvexError.h"
#include "engine/SavedReport.h"
#include "render/HtmlExport.h"
#include "render/XlsxWorkbookWriter.h"

namespace kolvex {
namespace {

int WritePdf(ExportBackend& backend, const ExportJob& job) { return backend.WritePdf(job); }

int WritePng(ExportBackend& backend, const ExportJob& job) { return backend.WritePng(job); }

int WriteHtml(ExportBackend& backend, const ExportJob& job) {
  HtmlOptions options;
  options.TitleUtf8 = job.TitleUtf8;
  // The lambda holds the backend by reference, so the options must not be used after the backend
  // is gone; here they serve only this ExportHtml call.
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
  // The count comes from the job, as SaveReport's call gives none here.
  return static_cast<int>(job.Pages.size());
}

constexpr ExportFormat kFormats[] = {
    {"pdf", WritePdf},   {"png", WritePng}, {"html", WriteHtml},
    {"xlsx", WriteXlsx}, {"kvx", WriteKvx},
};

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

// The match is exact, so "PDF" is not found: callers pass the name in lowercase. The reference
// points into the static table and stays valid.
const ExportFormat& FindExportFormat(const std::string& name) {
  for (const ExportFormat& format : kFormats)
    if (format.Name == name) return format;
  throw KolvexError("ERROR: Formato de exportacion desconocido: " + name);
}

}  // namespace kolvex
