/*
 * Picks the text and left end to draw for an item, measuring only completed lines that are not
 * left-aligned.
 */
#include "engine/ShownLine.h"

#include "engine/TextMetrics.h"

namespace kolvex {

ShownLine LineToShow(const TextItem& item, const DocumentTotals& totals, TextMetrics& metrics,
                     std::string& scratch) {
  const std::string deferred = DeferredText(item.Deferred, totals);
  if (deferred.empty()) return {item.Text, item.X};
  // The returned view points into scratch, so it lasts only until scratch changes.
  scratch.assign(item.Text).append(deferred);
  if (item.Align == taLeftJustify) return {scratch, item.X};
  return {scratch, AlignedLineX(item.Clip, metrics.Width(item.Font, scratch), item.Align)};
}

}  // namespace kolvex
