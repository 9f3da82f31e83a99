#pragma once
#include <mutex>
#include <string>

namespace kolvex {

// A system library that few calls need (CUPS, the metafile and spreadsheet
// libraries, gdk-pixbuf), opened the first time one of its functions is
// called instead of when the host loads libkolvex: exporting a PDF loads
// none of them. The library's own header declares the functions; the
// *Functions.cpp files beside this one define them as forwarders.
class LazyLibrary {
 public:
  explicit LazyLibrary(const char* file) : file_(file) {}

  // The function's address; throws KolvexError naming the library when it or
  // the function is not there.
  void* Function(const char* name);

 private:
  const char* file_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace kolvex

// Defines the library function `name` to call the real one, found on first use.
#define KOLVEX_LAZY_FUNCTION(library, result, name, parameters, arguments)            \
  extern "C" result name parameters {                                                 \
    using Function = result(*) parameters;                                            \
    static const Function real = reinterpret_cast<Function>(library.Function(#name)); \
    return real arguments;                                                            \
  }
