#pragma once

#include "parser/ReaderState.h"

namespace kolvex {

class TQRep;

// Once a definition is read whole: notes what its layout shows of its own
// mistakes (engine/LayoutChecks) at the statement of the field or band, and
// records in the report what was told, so that a run does not tell it again.
// The page is checked only when the definition named its paper: the default
// printer's is the run's to ask.
void NoteLayoutMistakes(TQRep& report, ReaderState& state);

}  // namespace kolvex
