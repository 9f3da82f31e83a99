#pragma once
#include <string>
#include <string_view>

#include "engine/Page.h"

namespace kolvex {

class TextMetrics;

// What a text item draws once the document's totals are known: its text
// with any deferred total appended, and the left end of that line.
struct ShownLine {
  std::string_view Text;  // empty: nothing to draw
  double X = 0;
};

// A left-aligned line keeps its left end; a completed line aligned otherwise
// is aligned again, now whole, as `metrics` (the layout's) measures it.
// `scratch` holds a completed line's text.
ShownLine LineToShow(const TextItem& item, const DocumentTotals& totals, TextMetrics& metrics,
                     std::string& scratch);

}  // namespace kolvex
