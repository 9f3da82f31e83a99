#pragma once
#include <mutex>

namespace kolvex {

// A system library that few calls need (CUPS, cairo, pango, GLib), opened
// the first time one of its functions is called instead of when the host
// loads libkolvex: exporting a PDF loads none of them. The library's own
// header declares the functions; the *Functions.cpp files beside this one
// define them as forwarders, each library object `constinit` so that a
// forwarder reached from another object's initializer finds it ready.
class LazyLibrary {
 public:
  constexpr explicit LazyLibrary(const char* file) : file_(file) {}

  // The function's address; throws KolvexError naming the library when it or
  // the function is not there.
  void* Function(const char* name);

 private:
  const char* file_;
  std::once_flag once_;
  void* handle_ = nullptr;
  char problem_[512] = {};  // dlerror's text; no std::string, to stay constant-initialized
};

}  // namespace kolvex

// Defines the library function `name` to call the real one, found on first use.
// Hidden, where the library's header leaves it open (cairo, pango, GLib), so
// that in a test linking the real library only the objects' own calls reach
// it; CUPS's header makes its functions visible, and in libkolvex.so the
// version script hides every one.
#define KOLVEX_LAZY_FUNCTION(library, result, name, parameters, arguments)            \
  _Pragma("GCC visibility push(hidden)") extern "C" result name parameters {          \
    using Function = result(*) parameters;                                            \
    static const Function real = reinterpret_cast<Function>(library.Function(#name)); \
    return real arguments;                                                            \
  }                                                                                   \
  _Pragma("GCC visibility pop")
