#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

// The pages of a run as they were saved, with the totals that their deferred
// texts show, so a loaded report paints exactly as the saved one did.
struct SavedDocument {
  std::vector<Page> Pages;
  DocumentTotals Totals;
};

// The engine's own saved-report format (.kvx). Pictures shared between items
// are stored once and come back shared. Its tables of values come before the
// pages and are ordered by use over the whole document, so the pages are
// read twice, one at a time: to count, then to write.
std::vector<uint8_t> EncodeReport(const PageSource& pages, const DocumentTotals& totals);
// The same bytes, handed to `put` a piece at a time (the tables, then a page
// at a time): the file is never held whole.
using ReportBytesSink = std::function<void(std::span<const uint8_t> bytes)>;
void EncodeReport(const PageSource& pages, const DocumentTotals& totals,
                  const ReportBytesSink& put);

// Throws KolvexError for a file that is not a saved report, is of a later
// major version, or is damaged in any way; never reads past the bytes given
// nor allocates more than they can describe.
SavedDocument DecodeReport(std::span<const uint8_t> bytes);
// The same, each page handed to take as it is read. Every check on the whole
// file comes before the first page.
DocumentTotals DecodeReport(std::span<const uint8_t> bytes,
                            const std::function<void(Page&& page)>& take);

void SaveReport(const PageSource& pages, const DocumentTotals& totals, std::ostream& out);

// Writes beside the target and renames, so a failure never leaves a partial
// file where the report should be, and an older file there stays whole.
void SaveReport(const PageSource& pages, const DocumentTotals& totals, const std::string& path);

SavedDocument LoadReport(const std::string& path);
// Reads the file twice, holding its tables and one page's bytes, never the
// whole file; the same checks and errors as DecodeReport, and bytes that
// change between the two reads throw the checksum's error, maybe after some
// pages were handed to take.
DocumentTotals LoadReport(const std::string& path, const std::function<void(Page&& page)>& take);

}  // namespace kolvex
