#pragma once

namespace kolvex {

// The library's random generator, seeded from the clock when it loads.
// A whole number from 0 to n - 1.
int LibraryRandom(int n);

}  // namespace kolvex
