#pragma once

namespace kolvex {

// Registers the window classes of comctl32 the preview is built of, loading
// comctl32.dll the first time; false when it cannot be had.
bool LoadCommonControls();

}  // namespace kolvex
