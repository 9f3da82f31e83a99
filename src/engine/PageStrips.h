#pragma once
#include <cstddef>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

// How far an item may reach on paper: the rectangle that holds its ink,
// a pen's width and a pixel of smoothing included.
PageRect ItemReach(const PageItem& item);

// A page's items by horizontal strips, so that a page of any length can be
// drawn a strip at a time with only the items that reach into each.
class PageStrips {
 public:
  explicit PageStrips(const Page& page);

  // The indices of the items that reach into [topMM, bottomMM), in the
  // page's drawing order. Strips are asked for from the top down.
  const std::vector<std::size_t>& Items(double topMM, double bottomMM);

 private:
  struct Reach {
    double Top, Bottom;
    std::size_t Index;
  };
  std::vector<Reach> byTop_;
  std::size_t next_ = 0;
  std::vector<Reach> active_;
  std::vector<std::size_t> items_;
};

}  // namespace kolvex
