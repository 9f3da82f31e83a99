#pragma once
#include <string_view>

#include "engine/BarcodeEncoder.h"

namespace kolvex {

// Collects a symbol's elements from left to right. Adjacent elements of one
// colour merge, so that symbologies may append patterns that share an edge.
class BarcodeBuilder {
 public:
  explicit BarcodeBuilder(int quietLeft);

  void AddBar(int halfModules, BarKind kind = BarKind::kNormal);
  void AddSpace(int halfModules);
  // One module per character: '1' bar, '0' space.
  void AddModules(std::string_view pattern, BarKind kind = BarKind::kNormal);
  // Alternating bar and space widths in modules, one digit each, starting with a bar.
  void AddWidths(std::string_view widths);

  // Half-modules from the start of the left quiet zone to the current end.
  int Position() const { return position_; }

  void AddText(std::string text, int left, int right);
  BarcodeSymbol Finish(int quietRight, TextPlacement placement, int characterPositions);

 private:
  BarcodeSymbol symbol_;
  int position_;
};

}  // namespace kolvex
