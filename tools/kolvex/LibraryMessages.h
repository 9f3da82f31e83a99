#pragma once
#include <cstddef>
#include <string>

namespace kolvex::tool {

// The library's messages go to standard error as "kolvex: TEXT", turned
// into UTF-8 for the terminal unless the library already speaks it.
void RouteLibraryMessages(bool utf8);
// For calls whose outcome the command reports itself; Unmute routes them again.
void MuteLibraryMessages();
void UnmuteLibraryMessages();

// The last error of the library's last call; empty when that call succeeded.
std::string LibraryError();

// Says the last error unless it was the last message said: the error can
// tell more than the message hosts have always seen.
void SayLibraryErrorUnlessSaid();

// "kolvex: TEXT" on standard error.
void Say(const std::string& text);

// Says each warning of the library's last call ("kolvex: AVISO: ...").
void SayLibraryWarnings();
// Says a warning of the command's own ("kolvex: warning: TEXT").
void SayWarning(const std::string& text);
// How many warnings were said so far, the library's and the command's.
std::size_t WarningsSaid();

}  // namespace kolvex::tool
