#include "platform/posix/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "engine/KolvexError.h"

namespace kolvex {

void* LazyLibrary::Function(const char* name) {
  std::call_once(once_, [this] {
    // Never closed: its functions stay in use for the life of the process.
    handle_ = dlopen(file_, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
      const char* why = dlerror();
      std::snprintf(problem_, sizeof problem_, "%s", why ? why : file_);
    }
  });
  if (!handle_)
    throw KolvexError(std::string("ERROR: No se puede cargar la biblioteca ") + problem_);
  void* function = dlsym(handle_, name);
  if (!function)
    throw KolvexError(std::string("ERROR: La biblioteca ") + file_ + " no tiene " + name);
  return function;
}

}  // namespace kolvex
