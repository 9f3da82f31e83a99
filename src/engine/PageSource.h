#pragma once
#include <cstddef>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

// Laid-out pages read back one at a time, so that a writer that must see the
// whole document, or know its totals before it draws, need not hold every
// page at once.
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual std::size_t Count() const = 0;
  // Fills page with the page at index (from 0), reusing its storage.
  virtual void Read(std::size_t index, Page& page) const = 0;
};

// Pages already held in memory.
class PageList final : public PageSource {
 public:
  explicit PageList(const std::vector<Page>& pages) : pages_(pages) {}
  std::size_t Count() const override { return pages_.size(); }
  void Read(std::size_t index, Page& page) const override { page = pages_[index]; }

 private:
  const std::vector<Page>& pages_;
};

}  // namespace kolvex
