/*
 * Splits a command's words into options, positional words and the help flag, then turns single
 * values into numbers or colours on request. The constructor does all the splitting in one pass
 * and checks how many values follow an option, so callers may index the values of an option they
 * know was given. The content of a value is judged later, when a caller passes it to one of the
 * Parse functions with the option's name for the message.
 */
#include "Arguments.h"

#include <charconv>
#include <cmath>

#include "ToolError.h"

namespace kolvex::tool {

Arguments::Arguments(int argc, char** argv, const std::vector<OptionSpec>& options) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      help_ = true;
      continue;
    }
    // A lone "-" is positional here. Words that belong to an option are skipped below and never
    // reach this test, so "--data -" works and a title may start with a dash.
    if (word.size() < 2 || word[0] != '-') {
      positional_.emplace_back(word);
      continue;
    }
    const OptionSpec* option = nullptr;
    for (const OptionSpec& o : options)
      if (word == o.name || (!o.alias.empty() && word == o.alias)) option = &o;
    if (!option) throw UsageError("opcion desconocida " + std::string(word));
    // argc - i - 1 words are left after this one: with "--page 210" at the end, 1 is left, 2 are
    // needed, and the option is refused.
    if (argc - i - 1 < option->values)
      throw UsageError(std::string(option->name) + " lleva " + std::to_string(option->values) +
                       (option->values == 1 ? " valor" : " valores"));
    // Stored under the full name even when the alias was typed, so "-o" is found as "--output". An
    // option without values still gets an entry, which is what Has looks for.
    std::vector<std::string>& values = options_[std::string(option->name)];
    values.assign(argv + i + 1, argv + i + 1 + option->values);
    i += option->values;
  }
}

const std::vector<std::string>& Arguments::Values(std::string_view name) const {
  // Static, so the reference returned for an absent option stays valid after the call.
  static const std::vector<std::string> kNone;
  auto found = options_.find(std::string(name));
  return found == options_.end() ? kNone : found->second;
}

std::string Arguments::Value(std::string_view name) const {
  const std::vector<std::string>& values = Values(name);
  return values.empty() ? std::string() : values.front();
}

namespace {

template <class T>
bool ParseWhole(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // from_chars stops at the first character it cannot use and still reports success, so "12x" is
  // refused by the comparison with end.
  return error == std::errc() && stop == end && !text.empty();
}

UsageError NotA(std::string_view what, std::string_view text, std::string_view option) {
  return UsageError(std::string(option) + ": '" + std::string(text) + "' no es " +
                    std::string(what));
}

}  // namespace

double ParseNumber(std::string_view text, std::string_view option) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars also accepts "inf" and "nan", hence the isfinite test.
  if (error != std::errc() || stop != end || text.empty() || !std::isfinite(value) || value < 0)
    throw NotA("un numero de 0 o mas", text, option);
  return value;
}

int32_t ParseWholeNumber(std::string_view text, std::string_view option) {
  int32_t value = 0;
  if (!ParseWhole(text, value)) throw NotA("un numero entero", text, option);
  return value;
}

int32_t ParseColour(std::string_view text, std::string_view option) {
  if (!text.empty() && text[0] == '#') {
    uint32_t rgb = 0;
    if (text.size() != 7 || !ParseWhole(text.substr(1), rgb, 16))
      throw NotA("un color (#RRGGBB)", text, option);
    // The bytes change order: #FF8000 has red 255, green 128 and blue 0, which gives 128 * 256 +
    // 255 = 33023.
    const uint32_t red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return static_cast<int32_t>(blue << 16 | green << 8 | red);
  }
  int32_t value = 0;
  if (!ParseWhole(text, value) || value < 0 || value > 0xFFFFFF)
    throw NotA("un color (#RRGGBB o de 0 a 16777215)", text, option);
  return value;
}

}  // namespace kolvex::tool
