#pragma once
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

// The pages of a run kept for a way out that cannot refer forward (PNG, the
// spooler's drawing, ESC/POS, HTML, XLSX, a saved report): it needs the
// totals before it draws a page, so it reads the pages back after the run.
// A second run to count them instead would call the host's events twice.
// The one place that decides how a run's pages are kept.
class KeptPages {
 public:
  KeptPages() = default;
  KeptPages(const KeptPages&) = delete;
  KeptPages& operator=(const KeptPages&) = delete;

  // SPOOL: PageSpool (compact encoded pages, then a scratch file) goes here,
  // once it is on main; until then the pages are held as they are.
  void Add(Page&& page) { pages_.push_back(std::move(page)); }
  const PageSource& Source() const { return source_; }

 private:
  std::vector<Page> pages_;
  PageList source_{pages_};
};

}  // namespace kolvex
