# Everything in a fuzz build carries libFuzzer's coverage and the address and
# undefined-behaviour sanitizers; only the targets link the fuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KOLVEX_FUZZ needs clang (CC=clang CXX=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -gline-tables-only)
add_link_options(-fsanitize=address,undefined)
# What clang warns of beyond g++ is not an error in this build; the g++ build
# keeps every warning an error.
add_compile_options(-Wno-error)
