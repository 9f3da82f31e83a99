#pragma once
#include <string_view>

namespace kolvex::barcode {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The GS1 modulo-10 check digit of EAN, UPC and ITF: weights 3 and 1 from the
// rightmost data digit, which weighs 3. Expects digits only.
inline char Modulo10CheckDigit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum = (sum + (*it - '0') * weight) % 10;  // an ITF value may be of any length
    weight = 4 - weight;
  }
  return static_cast<char>('0' + (10 - sum) % 10);
}

}  // namespace kolvex::barcode
