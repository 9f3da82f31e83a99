/*
 * Builds a symbol as one list of alternating widths that starts with a bar, so even indexes are
 * bars and odd ones spaces. Each addition widens the last entry or appends a new one, and
 * position_ advances with it. Finish moves the symbol out, so a builder serves for one symbol.
 */
#include "engine/BarcodeBuilder.h"

#include <numeric>
#include <utility>

namespace kolvex {

int BarcodeSymbol::BarsWidth() const { return std::accumulate(Widths.begin(), Widths.end(), 0); }

int BarcodeSymbol::TotalWidth() const { return QuietLeft + BarsWidth() + QuietRight; }

BarcodeBuilder::BarcodeBuilder(int quietLeft) : position_(quietLeft) {
  symbol_.QuietLeft = quietLeft;
}

void BarcodeBuilder::AddBar(int halfModules, BarKind kind) {
  position_ += halfModules;
  // An odd count means the last entry is a bar; it grows and keeps the kind it began with.
  if (symbol_.Widths.size() % 2 == 1) {
    symbol_.Widths.back() += halfModules;
    return;
  }
  symbol_.Widths.push_back(halfModules);
  symbol_.Bars.push_back(kind);
}

void BarcodeBuilder::AddSpace(int halfModules) {
  // A symbol begins with a bar: white before it belongs to the quiet zone.
  if (symbol_.Widths.empty()) return;
  position_ += halfModules;
  if (symbol_.Widths.size() % 2 == 0) {
    symbol_.Widths.back() += halfModules;
    return;
  }
  symbol_.Widths.push_back(halfModules);
}

// After a bar, "0001101" becomes a space of three modules, a bar of two, a space of one and a bar
// of one.
void BarcodeBuilder::AddModules(std::string_view pattern, BarKind kind) {
  for (char module : pattern) {
    if (module == '1') {
      AddBar(kHalfModulesPerModule, kind);
    } else {
      AddSpace(kHalfModulesPerModule);
    }
  }
}

void BarcodeBuilder::AddWidths(std::string_view widths) {
  bool bar = true;
  for (char width : widths) {
    int halfModules = (width - '0') * kHalfModulesPerModule;
    if (bar) {
      AddBar(halfModules);
    } else {
      AddSpace(halfModules);
    }
    bar = !bar;
  }
}

void BarcodeBuilder::AddText(std::string text, int left, int right) {
  symbol_.Texts.push_back({std::move(text), left, right});
}

BarcodeSymbol BarcodeBuilder::Finish(int quietRight, TextPlacement placement,
                                     int characterPositions) {
  // White after the last bar belongs to the quiet zone.
  if (!symbol_.Widths.empty() && symbol_.Widths.size() % 2 == 0) {
    // The trimmed white moves into the quiet zone, so TotalWidth still includes it.
    quietRight += symbol_.Widths.back();
    symbol_.Widths.pop_back();
  }
  symbol_.Valid = !symbol_.Bars.empty();
  symbol_.QuietRight = quietRight;
  symbol_.Placement = placement;
  symbol_.CharacterPositions = characterPositions;
  return std::move(symbol_);
}

}  // namespace kolvex
