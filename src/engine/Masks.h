#pragma once
#include <bitset>
#include <string>
#include <utility>
#include <vector>

namespace kolvex {

// Whole-name match with "*", "?" and "[...]" sets; ASCII letters match in
// either case. The code page (CurrentCodePage() unless given) says which bytes
// form one character: a lead byte and its trail under a double-byte one.
class TMask {
 public:
  explicit TMask(const std::string& mask);
  TMask(const std::string& mask, int codePage);
  bool Matches(const std::string& name) const;

 private:
  struct Token {
    enum Kind { Star, AnyOne, Literal, Set };
    explicit Token(Kind k, std::string b = {}) : kind(k), bytes(std::move(b)) {}
    Kind kind;
    std::string bytes;     // Literal: the bytes of one character
    std::bitset<256> set;  // Set: the single-byte characters it holds
    bool negated = false;  // Set: "[!...]"
  };
  bool TokenMatches(const Token& token, const char* ch, std::size_t length) const;

  int codePage_;
  std::vector<Token> tokens_;
};

// Position of the first installed printer whose name matches the mask; -1 when
// the mask is empty, no printer is installed, or none matches (a warning then
// names the default printer, which is used instead).
int IndiceImpresora(const std::string& mask);
// The same without the warning: -1 when none matches.
int PrinterMatching(const std::string& mask);

class TQuickRep;

// Looks the printer the definition named by a mask up among the installed
// printers: the first that matches becomes the report's printer, none the
// system's default. A report whose definition named none keeps its printer.
// The library calls it once a definition is read; the reader never does.
void ResuelvaImpresora(TQuickRep& report);
// A report whose mask matched no printer tries it again on the list as read
// since (a queue added once the till had started): one that now matches
// becomes its printer. Silent when it still matches none.
void FindUnmatchedPrinterAgain(TQuickRep& report);

}  // namespace kolvex
