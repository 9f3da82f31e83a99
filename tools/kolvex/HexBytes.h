#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kolvex::tool {

// "1B70001950" as its bytes; none unless the text is one or more pairs of
// hex digits (either case).
std::optional<std::string> DecodeHexBytes(std::string_view hex);

}  // namespace kolvex::tool
