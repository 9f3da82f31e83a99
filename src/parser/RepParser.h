#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kolvex {

class TQRep;

// What the reader noticed on the way, for `kolvex check`.
struct ReadNote {
  enum Kind {
    SkippedToken,     // a token no statement or attribute took
    NameInUse,        // a band or field name already taken
    UnresolvedBand,   // ENCABEZADO, PIE or MASTER naming no earlier band
    FieldAttribute,   // a band attribute written after the band's first field
    ConversionError,  // a number that does not convert (reading ended)
    NamingError,      // a name the naming rule rejects (reading ended)
    ReadError,        // the file could not be read on (reading ended)
    Extension,        // a construct of the language's extensions (continuous page, TOTPAG, QR)
  };
  Kind kind;
  int line;    // 1-based
  int column;  // 1-based
  // The token skipped, the name in use or unresolved, the keyword, or the
  // message of the error that ended reading.
  std::string text;
};

struct ReadOptions {
  // Collects notes when set; reading behaves the same either way.
  std::vector<ReadNote>* notes = nullptr;
  // Bounds the notes a huge garbage file can produce; the note of the error
  // that ended reading is always kept.
  std::size_t maxNotes = 100000;
};

// Reads a definition file into the report. A file that cannot be opened is
// skipped silently. Errors end the reading, keep what was read, and pass on.
void LeaDefinicion(TQRep& report, const std::string& fileName, const ReadOptions& options = {});

}  // namespace kolvex
