#pragma once
#include <vector>

#include "Arguments.h"

namespace kolvex::tool {

// A subcommand of kolvex. run returns the exit status (0 done, 1 the job
// failed) and throws UsageError (status 2) or ToolError (status 1).
struct Command {
  const char* name;
  const char* summary;  // one line for 'kolvex --help'
  const char* help;     // 'kolvex NAME --help'; its first line is the usage
  std::vector<OptionSpec> (*options)();
  int (*run)(const Arguments& arguments);
};

extern const Command kRenderCommand;
extern const Command kPrintCommand;
extern const Command kPreviewCommand;
extern const Command kPrintersCommand;
extern const Command kCheckCommand;
extern const Command kDrawerCommand;

}  // namespace kolvex::tool
