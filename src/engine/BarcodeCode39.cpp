/*
 * Turns text into a Code 39 symbol by way of check values: each character becomes an index into
 * kCharacters, and the same index picks its bar pattern in kPatterns. The optional check character
 * is computed from those indexes before the start/stop character is put at both ends. The builder
 * then collects bars, gaps and the readable text in one left-to-right pass.
 */
#include <array>
#include <string>

#include "engine/BarcodeBuilder.h"
#include "engine/BarcodeSymbologies.h"

namespace kolvex {
namespace {

// The 43 data characters in the order of their check values, then the start/stop.
constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

// Bar, space, bar, ... of each character: 'w' wide, 'n' narrow.
constexpr std::array<std::string_view, 44> kPatterns = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn",
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw",
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww",
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn",
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn",
    "nnnwnwnwn", "nwnnwnwnn",
};

constexpr int kNarrow = 2;  // half-modules
constexpr int kWide = 5;    // 2.5 times narrow
constexpr int kQuietZone = 10 * kHalfModulesPerModule;
constexpr int kStartStop = 43;

void AddCharacter(BarcodeBuilder& builder, size_t index) {
  bool bar = true;
  // A pattern has nine elements, so it begins and ends with a bar; neighbouring characters would
  // merge without the gap the caller adds.
  for (char element : kPatterns[index]) {
    int width = element == 'w' ? kWide : kNarrow;
    if (bar) {
      builder.AddBar(width);
    } else {
      builder.AddSpace(width);
    }
    bar = !bar;
  }
}

}  // namespace

BarcodeSymbol EncodeCode39(std::string_view text, bool withCheck) {
  std::string data;
  std::vector<size_t> indexes;
  for (char c : text) {
    // Lower case has no codes here, so it is encoded and shown as capitals.
    char capital = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    size_t index = kCharacters.find(capital);
    // The asterisk is found at index 43 but is reserved for start/stop, so it is refused as data.
    if (index == std::string_view::npos || index == kStartStop)
      return Refused(BarcodeRefusal::kCharacter);
    data += capital;
    indexes.push_back(index);
  }
  if (withCheck) {
    size_t sum = 0;
    // "AB" gives 10 + 11 = 21, the check character 'L'. It goes into the bars only, not into the
    // text below.
    for (size_t index : indexes) sum = (sum + index) % 43;
    indexes.push_back(sum);
  }
  indexes.insert(indexes.begin(), kStartStop);
  indexes.push_back(kStartStop);

  BarcodeBuilder builder(kQuietZone);
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (i > 0) builder.AddSpace(kNarrow);  // intercharacter gap
    AddCharacter(builder, indexes[i]);
  }
  builder.AddText(data, kQuietZone, builder.Position());
  return builder.Finish(kQuietZone, TextPlacement::kBelowBars, static_cast<int>(indexes.size()));
}

}  // namespace kolvex
