#pragma once

namespace kolvex {

// Throws std::bad_alloc ("ERROR: Memoria insuficiente") when no thread could
// start now with room to spare beside it (96 MB on 64 bits). Pango starts threads of its own (to
// set fontconfig up, to sort a font's candidates) and aborts the whole process when it cannot;
// asked before each call that may start one, the host gets the error instead.
void RequireRoomForAThread();

}  // namespace kolvex
