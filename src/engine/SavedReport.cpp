/*
 * Saves reports to a stream or a file and loads them back, reporting trouble as KolvexError.
 * Saving passes each piece from EncodeReport straight to its destination. Loading opens the file
 * once and lets ReadReport hand out the pages, which the shorter LoadReport gathers into one
 * document.
 */
#include "engine/SavedReport.h"

#include <fstream>
#include <new>

#include "base/KolvexError.h"
#include "base/OutputFile.h"
#include "engine/RegularFile.h"
#include "engine/SavedReportReader.h"
#include "engine/SavedReportSource.h"

namespace kolvex {

void SaveReport(const PageSource& pages, const DocumentTotals& totals, std::ostream& out) {
  EncodeReport(pages, totals, [&out](std::span<const uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  });
  // Flushing first brings out errors of bytes still buffered; a failed write leaves the stream in
  // a failed state, so one test covers them all.
  out.flush();
  if (!out) throw KolvexError("ERROR: No se puede escribir el informe guardado");
}

void SaveReport(const PageSource& pages, const DocumentTotals& totals, const std::string& path) {
  // Under a unique temporary name, renamed over the old file only once whole.
  try {
    OutputFile file(path);
    bool written = true;
    EncodeReport(pages, totals, [&file, &written](std::span<const uint8_t> bytes) {
      // After one failed Append the rest are skipped, though the encoder still runs to its end.
      written = written && file.Append(bytes.data(), bytes.size());
    });
    if (!written) file.Finish();
    file.Commit();
  } catch (const KolvexError&) {
    // Replaces the inner message with one that names the path.
    throw KolvexError("ERROR: No se puede escribir el informe guardado: " + path);
  } catch (const std::bad_alloc&) {
    throw KolvexError("ERROR: No hay memoria para guardar el informe: " + path);
  }
}

DocumentTotals LoadReport(const std::string& path, const std::function<void(Page&& page)>& take) {
  if (!IsRegularFile(path))
    throw KolvexError("ERROR: No se puede abrir el informe guardado: " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KolvexError("ERROR: No se puede abrir el informe guardado: " + path);
  try {
    // Read twice from the same open file, never held whole (SavedReportReader.h).
    StreamReportSource source(in, path);
    // Memory that runs out inside take is reported the same way.
    return ReadReport(source, take);
  } catch (const std::bad_alloc&) {
    throw KolvexError("ERROR: No hay memoria para leer el informe guardado: " + path);
  }
}

SavedDocument LoadReport(const std::string& path) {
  SavedDocument document;
  document.Totals =
      LoadReport(path, [&document](Page&& page) { document.Pages.push_back(std::move(page)); });
  return document;
}

}  // namespace kolvex
