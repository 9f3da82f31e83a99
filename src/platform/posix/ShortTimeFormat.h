#pragma once
#include <string>
#include <string_view>

namespace kolvex {

// The strftime format of a locale's time without its seconds. timeFormat is
// the locale's T_FMT; "%r" in it stands for amPmFormat (T_FMT_AMPM) and "%T"
// for "%H:%M:%S". The seconds go with the separator before them ("%H:%M:%S",
// "%H.%M.%S") or, where that is no separator, with the word after them
// ("%H時%M分%S秒").
std::string ShortTimeFormat(std::string_view timeFormat, std::string_view amPmFormat);

}  // namespace kolvex
