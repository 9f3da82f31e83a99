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
    SkippedToken,        // a token no statement or attribute took
    NameInUse,           // a band or field name already taken
    UnresolvedBand,      // ENCABEZADO, PIE or MASTER naming no earlier band
    FieldAttribute,      // a band attribute written after the band's first field
    ConversionError,     // a number that does not convert (reading ended)
    NamingError,         // a name the naming rule rejects (reading ended)
    ReadError,           // the file could not be read on (reading ended)
    Extension,           // a construct of the language's extensions (continuous page, TOTPAG, QR)
    UnknownWord,         // a value word that names nothing: a default was used instead
    DecimalComma,        // a number written with a comma for its decimal mark
    FieldOutsideBand,    // a field reaching below its band
    FieldOutsideArea,    // a field past the printable width of the page it names
    BandTallerThanPage,  // a band taller than that page has room for
  };
  Kind kind;
  int line;    // 1-based
  int column;  // 1-based
  // The token skipped, the name in use or unresolved, the keyword, or the
  // message of the error that ended reading.
  std::string text;
};

// How `kolvex check` and the warnings name a kind of note.
const char* NoteName(ReadNote::Kind kind);

// Whether a note tells of something read otherwise than written: a token
// skipped, a name replaced, a default used. Extensions and the error that
// ended reading (the last error already) are not.
bool IsWarningNote(ReadNote::Kind kind);
// Whether the note is of the definition's own paper, which SetPage may
// change before a run: a field past the printable area, a band taller than
// the page.
bool DependsOnPage(ReadNote::Kind kind);

struct ReadOptions {
  // Collects notes when set; reading behaves the same either way.
  std::vector<ReadNote>* notes = nullptr;
  // Bounds the notes a huge garbage file can produce; the note of the error
  // that ended reading is always kept.
  std::size_t maxNotes = 100000;
};

// Reads a definition file into the report. A file that cannot be opened (none
// there, not a regular file, no permission) is skipped without a message and
// false returned: nothing is opened that could block, such as a pipe. Errors
// end the reading, keep what was read, and pass on.
bool LeaDefinicion(TQRep& report, const std::string& fileName, const ReadOptions& options = {});

// The error that tells a definition could not be opened, naming the file.
std::string DefinicionNoAbre(const std::string& fileName);

}  // namespace kolvex
