#pragma once
#include "engine/Page.h"

namespace kolvex {

// Takes the pages of a run as the layout finishes each, keeping nothing of a
// page once it has it, and ends the output once the totals are known.
class PageStream {
 public:
  virtual ~PageStream() = default;
  virtual void AddPage(Page&& page) = 0;
  // Pages written; throws KolvexError.
  virtual int Finish(const DocumentTotals& totals) = 0;
};

}  // namespace kolvex
