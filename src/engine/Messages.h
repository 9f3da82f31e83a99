#pragma once
#include <functional>
#include <string>

namespace kolvex {

// Shows a message to the user: to the host's handler when one is set, else in
// a modal box when a screen is there, else as one line on standard error.
// A text that begins with "ERROR:" also becomes the last error.
void ShowMessage(const std::string& text);

// The handler's calling convention is the host's; the library wraps it.
void SetMessageRoute(std::function<void(const char*)> route);

// Inside a catch block: shows the error being handled as a message (and so
// as the last error). Never throws.
void ShowCurrentError() noexcept;

void SetLastError(const std::string& text);
void ClearLastError();
std::string GetLastError();

}  // namespace kolvex
