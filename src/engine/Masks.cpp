#include "engine/Masks.h"

#include "engine/QRPrinter.h"
#include "engine/QuickRep.h"
#include "engine/TextEncoding.h"
#include "engine/Warnings.h"

namespace kolvex {
namespace {

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// Bytes that the character starting at text[i] takes: two for a lead byte and
// its trail under a double-byte code page, a whole well-formed sequence under
// UTF-8, else one. A lead byte without its trail stands alone.
std::size_t CharLength(int codePage, const std::string& text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  std::size_t length = 1;
  switch (codePage) {
    case 932:  // Shift JIS
      if (InRange(c, 0x81, 0x9F) || InRange(c, 0xE0, 0xFC)) length = 2;
      break;
    case 936:  // GBK
    case 949:  // Unified Hangul
    case 950:  // Big5
      if (InRange(c, 0x81, 0xFE)) length = 2;
      break;
    case 65001:
      length = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
      if (length > 1 && i + length <= text.size()) {
        for (std::size_t k = 1; k < length; ++k)
          if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
      }
      break;
    default:
      break;
  }
  return i + length <= text.size() ? length : 1;
}

bool IsAsciiLetter(unsigned char c) { return InRange(c | 0x20, 'a', 'z'); }

unsigned char FoldCase(unsigned char c) { return IsAsciiLetter(c) ? (c | 0x20) : c; }

}  // namespace

TMask::TMask(const std::string& mask) : TMask(mask, CurrentCodePage()) {}

TMask::TMask(const std::string& mask, int codePage) : codePage_(codePage) {
  const std::size_t end = mask.size();
  std::size_t i = 0;
  while (i < end) {
    const std::size_t length = CharLength(codePage_, mask, i);
    const char c = mask[i];
    if (length == 1 && c == '*') {
      // "**", "*?" and "*?*?" all mean one "*": a "?" after it needs no character.
      if (tokens_.empty() || tokens_.back().kind != Token::Star)
        tokens_.push_back(Token(Token::Star));
      ++i;
      while (i < end && (mask[i] == '*' || mask[i] == '?')) ++i;
      continue;
    }
    if (length == 1 && c == '?') {
      tokens_.push_back(Token(Token::AnyOne));
      ++i;
      continue;
    }
    if (length == 1 && c == '[') {
      // The closing "]" is the first one that is a character of its own.
      std::size_t close = i + 1;
      if (close < end && mask[close] == '!') ++close;
      while (close < end && mask[close] != ']') close += CharLength(codePage_, mask, close);
      if (close < end) {
        Token token(Token::Set);
        std::size_t k = i + 1;
        if (mask[k] == '!') {
          token.negated = true;
          ++k;
        }
        while (k < close) {
          const std::size_t first = CharLength(codePage_, mask, k);
          const bool range = k + first < close && mask[k + first] == '-' && k + first + 1 < close;
          if (!range) {
            // A double-byte character in a set is ignored.
            if (first == 1) token.set.set(static_cast<unsigned char>(mask[k]));
            k += first;
            continue;
          }
          const std::size_t second = CharLength(codePage_, mask, k + first + 1);
          if (first == 1 && second == 1) {
            const auto low = static_cast<unsigned char>(mask[k]);
            const auto high = static_cast<unsigned char>(mask[k + 2]);
            for (unsigned b = low; b <= high; ++b) token.set.set(b);
          }
          k += first + 1 + second;
        }
        // A set covers both cases of its letters.
        for (unsigned b = 'A'; b <= 'Z'; ++b) {
          if (token.set[b] || token.set[b | 0x20]) {
            token.set.set(b);
            token.set.set(b | 0x20);
          }
        }
        tokens_.push_back(std::move(token));
        i = close + 1;
        continue;
      }
      // "[" without its "]" stands for itself; what follows keeps its meaning.
    }
    tokens_.push_back(Token(Token::Literal, mask.substr(i, length)));
    i += length;
  }
}

bool TMask::TokenMatches(const Token& token, const char* ch, std::size_t length) const {
  switch (token.kind) {
    case Token::AnyOne:
      return true;
    case Token::Literal:
      if (length != token.bytes.size()) return false;
      if (length == 1)
        return FoldCase(static_cast<unsigned char>(*ch)) ==
               FoldCase(static_cast<unsigned char>(token.bytes[0]));
      return token.bytes.compare(0, length, ch, length) == 0;
    case Token::Set: {
      const bool member = length == 1 && token.set[static_cast<unsigned char>(*ch)];
      return member != token.negated;
    }
    case Token::Star:
      break;
  }
  return false;
}

// Every token but "*" takes exactly one character, so going back to the last
// "*" and letting it take one character more is enough: the work is bounded by
// the name's length times the mask's, whatever the mask holds.
bool TMask::Matches(const std::string& name) const {
  std::vector<std::size_t> starts;  // where each character of the name begins
  starts.reserve(name.size() + 1);
  for (std::size_t i = 0; i < name.size(); i += CharLength(codePage_, name, i)) starts.push_back(i);
  starts.push_back(name.size());
  const std::size_t count = starts.size() - 1;

  std::size_t t = 0, n = 0;
  std::size_t starToken = tokens_.size(), starChar = 0;
  while (n < count) {
    if (t < tokens_.size() && tokens_[t].kind == Token::Star) {
      starToken = t++;
      starChar = n;
      continue;
    }
    if (t < tokens_.size() &&
        TokenMatches(tokens_[t], name.data() + starts[n], starts[n + 1] - starts[n])) {
      ++t;
      ++n;
      continue;
    }
    if (starToken == tokens_.size()) return false;
    t = starToken + 1;
    n = ++starChar;
  }
  while (t < tokens_.size() && tokens_[t].kind == Token::Star) ++t;
  return t == tokens_.size();
}

int PrinterMatching(const std::string& mask) {
  if (mask.empty()) return -1;
  const std::vector<std::string>& printers = TQRPrinter::Instance().Printers();
  const TMask matcher(mask);
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (matcher.Matches(printers[i])) return static_cast<int>(i);
  return -1;
}

int IndiceImpresora(const std::string& mask) {
  if (mask.empty()) return -1;
  const std::vector<std::string>& printers = TQRPrinter::Instance().Printers();
  if (printers.empty()) return -1;
  if (const int found = PrinterMatching(mask); found >= 0) return found;
  const int fallback = TQRPrinter::Instance().DefaultIndex();
  AddWarning("Ninguna impresora responde a la mascara \"" + mask +
             "\": se usa la predeterminada, " + printers[static_cast<std::size_t>(fallback)]);
  return -1;
}

void ResuelvaImpresora(TQuickRep& report) {
  if (const auto& mask = report.PrinterSettings.PrinterMask) {
    const int index = IndiceImpresora(*mask);
    report.PrinterSettings.SetPrinterIndex(index, ChoiceOfMask(*mask, index));
  }
}

void FindUnmatchedPrinterAgain(TQuickRep& report) {
  TQRPrinterSettings& settings = report.PrinterSettings;
  const std::string mask = settings.UnmatchedMask();
  if (mask.empty()) return;
  const int index = PrinterMatching(mask);
  if (index < 0) return;
  if (settings.FollowsCurrentPrinter())
    TQRPrinter::Instance().SelectPrinter(index, ChoiceOfMask(mask, index));
  else
    settings.SetPrinterIndex(index, ChoiceOfMask(mask, index));
}

}  // namespace kolvex
