#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kolvex::tool {

// An option a command takes and how many values follow it.
struct OptionSpec {
  std::string_view name;   // "--title"
  std::string_view alias;  // "-o", or empty
  int values = 0;
};

// A command's words after its name: options (a later one wins over an
// earlier one) and positional words. Throws UsageError on an unknown option
// or one without all its values.
class Arguments {
 public:
  Arguments(int argc, char** argv, const std::vector<OptionSpec>& options);

  bool Help() const { return help_; }
  bool Has(std::string_view name) const { return options_.count(std::string(name)) > 0; }
  // The option's values; empty when it was not given.
  const std::vector<std::string>& Values(std::string_view name) const;
  std::string Value(std::string_view name) const;
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  bool help_ = false;
  std::map<std::string, std::vector<std::string>> options_;
  std::vector<std::string> positional_;
};

// Numbers on the command line, read the same in every locale; UsageError
// names the option when the text is not one.
double ParseNumber(std::string_view text, std::string_view option);
int32_t ParseWholeNumber(std::string_view text, std::string_view option);
// A colour as #RRGGBB or as the library's number (blue * 65536 + green * 256 + red).
int32_t ParseColour(std::string_view text, std::string_view option);

}  // namespace kolvex::tool
