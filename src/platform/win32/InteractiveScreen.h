#pragma once

namespace kolvex {

// False for a process without a visible desktop (a service, a scheduled task):
// a window shown there would wait for a user who can never see it.
bool HasInteractiveScreen();

}  // namespace kolvex
