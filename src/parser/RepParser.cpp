/*
 * Opens a definition file, feeds it to a ReaderState and drives the reading: first token, report
 * statements with their bands, then the layout notes. It also names the kinds of note and sorts
 * them into warnings and the rest. An error thrown on the way passes through LeaDefinicion to its
 * caller, while false is returned just when the file was not opened.
 */
#include "parser/RepParser.h"

#include <cstdio>
#include <memory>

#include "engine/KolvexError.h"
#include "engine/LayoutChecks.h"
#include "engine/RegularFile.h"
#include "parser/LayoutNotes.h"
#include "parser/ReaderState.h"
#include "parser/ReportStatements.h"

namespace kolvex {
namespace {

struct FileCloser {
  // unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only a regular file: a directory, device or pipe could block or never end.
File OpenDefinition(const std::string& fileName) {
  // The test comes before fopen, because opening a pipe can itself block.
  if (fileName.empty() || !IsRegularFile(fileName)) return nullptr;
  return File(std::fopen(fileName.c_str(), "rb"));
}

}  // namespace

const char* NoteName(ReadNote::Kind kind) {
  switch (kind) {
    case ReadNote::SkippedToken:
      return "omitido";
    case ReadNote::NameInUse:
      return "nombre en uso";
    case ReadNote::UnresolvedBand:
      return "banda inexistente";
    case ReadNote::FieldAttribute:
      return "atributo de banda dentro de un campo";
    case ReadNote::ConversionError:
      return "error de conversion";
    case ReadNote::NamingError:
      return "error de nombre";
    case ReadNote::Extension:
      return "extension";
    case ReadNote::UnknownWord:
      return "palabra desconocida";
    case ReadNote::DecimalComma:
      return "coma decimal";
    case ReadNote::FieldOutsideBand:
      // The layout kinds take their names from the engine, so both use the same wording.
      return MistakeName(LayoutMistake::kFieldOutsideBand);
    case ReadNote::FieldOutsideArea:
      return MistakeName(LayoutMistake::kFieldOutsideArea);
    case ReadNote::BandTallerThanPage:
      return MistakeName(LayoutMistake::kBandTallerThanPage);
    case ReadNote::ReadError:
      break;
  }
  return "error";
}

bool IsWarningNote(ReadNote::Kind kind) {
  switch (kind) {
    case ReadNote::SkippedToken:
    case ReadNote::NameInUse:
    case ReadNote::UnresolvedBand:
    case ReadNote::FieldAttribute:
    case ReadNote::UnknownWord:
    case ReadNote::DecimalComma:
    case ReadNote::FieldOutsideBand:
    case ReadNote::FieldOutsideArea:
    case ReadNote::BandTallerThanPage:
      return true;
    // Covers ConversionError, NamingError, ReadError and Extension. A new kind also lands here and
    // is no warning until it is listed above.
    default:
      return false;
  }
}

bool DependsOnPage(ReadNote::Kind kind) {
  return kind == ReadNote::FieldOutsideArea || kind == ReadNote::BandTallerThanPage;
}

std::string DefinicionNoAbre(const std::string& fileName) {
  return "ERROR: No se puede abrir el archivo de definicion " + fileName;
}

bool LeaDefinicion(TQRep& report, const std::string& fileName, const ReadOptions& options) {
  File file = OpenDefinition(fileName);
  if (!file) return false;
  std::FILE* f = file.get();
  // The read function holds the raw pointer and a reference to the name, so file must stay open as
  // long as state is in use.
  ReaderState state(
      [f, &fileName](char* buffer, std::size_t max) {
        const std::size_t n = std::fread(buffer, 1, max, f);
        // A read of 0 bytes is a normal end unless ferror is set. Bytes obtained before an error
        // are handed on first.
        if (n == 0 && std::ferror(f))
          throw KolvexError("ERROR: No se puede leer el archivo " + fileName);
        return n;
      },
      options);
  // LeaReporte works at the current token, so the first one must be loaded here.
  state.SigToken();
  LeaReporte(report, state);
  // Not reached when reading throws, so a definition read in part gets no layout notes.
  NoteLayoutMistakes(report, state);
  return true;
}

}  // namespace kolvex
