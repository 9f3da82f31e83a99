#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "engine/BarcodeBuilder.h"
#include "engine/BarcodeCheckDigit.h"
#include "engine/BarcodeSymbologies.h"
#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

// Bar and space widths in modules of the symbol characters 0 to 106 (106: stop).
constexpr std::array<std::string_view, 107> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122",  "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123",  "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",  "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311",  "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411",  "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412",  "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211",  "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113",  "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

enum CodeSet : int { kSetA = 0, kSetB = 1, kSetC = 2 };
constexpr int kShift = 98;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;  // in sets A and C
constexpr int kCodeA = 101;  // in sets B and C
constexpr int kFnc4InA = 101;
constexpr int kFnc4InB = 100;
constexpr int kStartA = 103;
constexpr int kStop = 106;
constexpr int kQuietZone = 10 * kHalfModulesPerModule;
constexpr int kUnreachable = std::numeric_limits<int>::max() / 4;

// Ties go to the first set listed: set C packs digits, set B holds the usual text.
constexpr std::array<CodeSet, 3> kPreference = {kSetC, kSetB, kSetA};

bool InSet(unsigned char ascii, CodeSet set) {
  return set == kSetA ? ascii < 96 : ascii >= 32;  // ascii < 128
}

int ValueInSet(unsigned char ascii, CodeSet set) {
  if (set == kSetB || ascii >= 32) return ascii - 32;
  return ascii + 64;  // control characters of set A
}

CodeSet OtherTextSet(CodeSet set) { return set == kSetA ? kSetB : kSetA; }

int CodeChangeTo(CodeSet set) {
  switch (set) {
    case kSetA:
      return kCodeA;
    case kSetB:
      return kCodeB;
    case kSetC:
      return kCodeC;
  }
  return kCodeB;
}

// Shortest encoding by dynamic programming over (position, code set): remaining_[i][s]
// is the fewest symbol characters that encode text[i..] when set s is in force at i.
// Bytes 128 to 255 take a single FNC4 each; the FNC4 latch is not used, as many readers
// do not know it.
class Code128Planner {
 public:
  explicit Code128Planner(std::string_view text)
      : text_(text), remaining_(text.size() + 1, {0, 0, 0}) {
    for (size_t i = text.size(); i-- > 0;) {
      for (CodeSet set : kPreference) {
        int best = Consume(i, set);
        for (CodeSet other : kPreference) {
          if (other != set) best = std::min(best, 1 + Consume(i, other));
        }
        remaining_[i][set] = best;
      }
    }
  }

  // Symbol values from the start character to the last data character; empty when
  // the text cannot be encoded.
  std::vector<int> Values() const {
    if (text_.empty()) return {};
    CodeSet set = kSetB;
    int best = kUnreachable;
    for (CodeSet candidate : kPreference) {
      if (Consume(0, candidate) < best) {
        best = Consume(0, candidate);
        set = candidate;
      }
    }
    if (best >= kUnreachable) return {};

    std::vector<int> values = {kStartA + set};
    size_t i = 0;
    while (i < text_.size()) {
      if (Consume(i, set) != remaining_[i][set]) {
        for (CodeSet other : kPreference) {
          if (other != set && 1 + Consume(i, other) == remaining_[i][set]) {
            values.push_back(CodeChangeTo(other));
            set = other;
            break;
          }
        }
      }
      i = Emit(i, set, values);
    }
    return values;
  }

 private:
  // Symbol characters from i to the end when the character at i is encoded in set.
  int Consume(size_t i, CodeSet set) const {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (set == kSetC) {
      if (i + 1 < text_.size() && barcode::IsDigit(text_[i]) && barcode::IsDigit(text_[i + 1])) {
        return 1 + remaining_[i + 2][kSetC];
      }
      return kUnreachable;
    }
    const bool extended = c >= 128;
    const auto ascii = static_cast<unsigned char>(c & 0x7F);
    if (InSet(ascii, set)) return (extended ? 2 : 1) + remaining_[i + 1][set];
    // A shift before an FNC4 would be read differently by different readers.
    if (!extended && InSet(ascii, OtherTextSet(set))) return 2 + remaining_[i + 1][set];
    return kUnreachable;
  }

  size_t Emit(size_t i, CodeSet set, std::vector<int>& values) const {
    const auto c = static_cast<unsigned char>(text_[i]);
    if (set == kSetC) {
      values.push_back((text_[i] - '0') * 10 + (text_[i + 1] - '0'));
      return i + 2;
    }
    const auto ascii = static_cast<unsigned char>(c & 0x7F);
    if (c >= 128) values.push_back(set == kSetA ? kFnc4InA : kFnc4InB);
    if (InSet(ascii, set)) {
      values.push_back(ValueInSet(ascii, set));
    } else {
      values.push_back(kShift);
      values.push_back(ValueInSet(ascii, OtherTextSet(set)));
    }
    return i + 1;
  }

  std::string_view text_;
  std::vector<std::array<int, 3>> remaining_;
};

// Control characters print as spaces.
std::string HumanReadable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return shown;
}

}  // namespace

BarcodeSymbol EncodeCode128(std::string_view text) {
  // The extended characters (FNC4) are those of ISO-8859-1: a character of the
  // code page outside it, such as the euro sign of Windows-1252, has no code.
  std::string latin1;
  if (!ToLatin1(text, latin1)) return Refused(BarcodeRefusal::kCharacter);
  std::vector<int> values = Code128Planner(latin1).Values();
  if (values.empty())
    return Refused(text.empty() ? BarcodeRefusal::kNone : BarcodeRefusal::kCharacter);
  // Kept modulo 103 as it goes: the weighted sum of a long value passes any int.
  int sum = values[0];
  for (size_t i = 1; i < values.size(); ++i)
    sum = (sum + values[i] * static_cast<int>(i % 103)) % 103;
  values.push_back(sum);
  values.push_back(kStop);

  BarcodeBuilder builder(kQuietZone);
  for (int value : values) builder.AddWidths(kPatterns[value]);
  builder.AddText(HumanReadable(text), kQuietZone, builder.Position());
  return builder.Finish(kQuietZone, TextPlacement::kBelowBars, static_cast<int>(values.size()));
}

}  // namespace kolvex
