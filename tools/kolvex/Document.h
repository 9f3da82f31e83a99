#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "ReportShape.h"

namespace kolvex::tool {

// What render, print and preview share: a definition, its data and the
// report's settings.
struct DocumentOptions {
  std::string definition;
  std::string data;  // empty: a document without values
  std::string title;
  std::optional<std::string> printer;
  std::optional<double> pageWidth, pageLength;
  struct Font {
    std::string name;
    int32_t size = 0;
    int32_t colour = 0;
  };
  std::optional<Font> font;
  struct Thermal {
    int32_t dpi = 0, dots = 0;
  };
  std::optional<Thermal> thermal;  // --thermal: the receipt printer
  bool utf8 = false;
  bool strict = false;  // any warning: nothing written, printed or shown, exit status 1
};

// The options every document command takes, for Arguments.
std::vector<OptionSpec> DocumentOptionSpecs();

// The document options' lines of a command's help.
extern const char* const kDocumentOptionsHelp;

// Throws UsageError unless exactly one definition is named.
DocumentOptions ReadDocumentOptions(const Arguments& arguments);

// Reads the definition into the library's current report, applies the
// settings and gives it every value of the data, saying every warning on the
// way. Throws ToolError; with --strict also when there was a warning, and
// the library is put in strict mode for the run.
void LoadDocument(const DocumentOptions& options);

// The command's exit status once its work is done and its warnings said: 0,
// or 1 when --strict was given and there was a warning.
int StatusAfterWarnings(const DocumentOptions& options);

// The definition as CheckReport describes it; ToolError when it cannot be
// read, reading ended with an error, or it has no band.
ReportShape DescribeDefinition(const std::string& definition);

}  // namespace kolvex::tool
