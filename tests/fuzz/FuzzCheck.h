#pragma once
// What a harness asserts beyond "no crash": a broken property aborts, so that
// libFuzzer keeps the input and the regression run fails.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/KolvexError.h"

#define KOLVEX_FUZZ_CHECK(condition)                                                        \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace kolvex::fuzz {

// The library's errors say what was wrong, in its own words.
inline void CheckError(const KolvexError& e) {
  KOLVEX_FUZZ_CHECK(std::string_view(e.what()).starts_with("ERROR:"));
}

}  // namespace kolvex::fuzz
