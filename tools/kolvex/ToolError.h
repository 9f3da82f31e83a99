#pragma once
#include <stdexcept>
#include <string>

namespace kolvex::tool {

// A failed job: the text is printed after "kolvex: " and the command exits with 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line the command cannot take: exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kolvex::tool
