#pragma once
#include <stdexcept>
#include <string>

namespace kolvex {

// Every error raised inside the library. The text is Spanish and begins with
// "ERROR:"; the export boundary turns it into LastError and a message.
class KolvexError : public std::runtime_error {
 public:
  explicit KolvexError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace kolvex
