#pragma once
#include <cstddef>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

// Moves items[from, end) down by dy.
void ShiftItems(std::vector<PageItem>& items, std::size_t from, double dy);

// Cuts items[from, end) at the line y = bottom: what lies below goes, what
// crosses it is clipped or shortened (an ellipse that crosses goes whole, and
// so does a text line whose baseline is below it).
void CutItemsAt(std::vector<PageItem>& items, std::size_t from, double bottom);

}  // namespace kolvex
