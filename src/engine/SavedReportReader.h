#pragma once
#include <functional>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/SavedReportSource.h"

namespace kolvex {

// Reads a saved report in two passes over its source, holding its tables and
// one page's bytes at a time. The first checks the whole file: signature,
// version, the sections' lengths and the checksum, so that a damaged file is
// refused before any page is handed to `take`. The second reads the tables,
// then decodes each page and hands it on; it computes the checksum again, and
// bytes that changed in between throw the checksum's error, maybe after some
// pages were handed on.
DocumentTotals ReadReport(ReportSource& source, const std::function<void(Page&& page)>& take);

}  // namespace kolvex
