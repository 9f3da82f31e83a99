#pragma once
// Loads libkolvex.so the way a host does and resolves every export through
// the public header's types.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "kolvex.h"

namespace kolvex_host {

struct Kolvex {
  void* handle = nullptr;
#define KOLVEX_FN(name) decltype(&::name) name = nullptr;
  KOLVEX_FN(AbrirCaja)
  KOLVEX_FN(PrintRep)
  KOLVEX_FN(PreviewRep)
  KOLVEX_FN(NewRep)
  KOLVEX_FN(AgrItem)
  KOLVEX_FN(ItemInfo)
  KOLVEX_FN(FindItem)
  KOLVEX_FN(ItemCount)
  KOLVEX_FN(FindBand)
  KOLVEX_FN(InitReport)
  KOLVEX_FN(SetPrinter)
  KOLVEX_FN(SetPage)
  KOLVEX_FN(SetFont)
  KOLVEX_FN(ExportRep)
  KOLVEX_FN(SetMessageHandler)
  KOLVEX_FN(LastError)
  KOLVEX_FN(SetCodePage)
#undef KOLVEX_FN

  explicit Kolvex(const char* path) {
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(dlerror());
#define KOLVEX_FN(name) Resolve(name, #name);
    KOLVEX_FN(AbrirCaja)
    KOLVEX_FN(PrintRep)
    KOLVEX_FN(PreviewRep)
    KOLVEX_FN(NewRep)
    KOLVEX_FN(AgrItem)
    KOLVEX_FN(ItemInfo)
    KOLVEX_FN(FindItem)
    KOLVEX_FN(ItemCount)
    KOLVEX_FN(FindBand)
    KOLVEX_FN(InitReport)
    KOLVEX_FN(SetPrinter)
    KOLVEX_FN(SetPage)
    KOLVEX_FN(SetFont)
    KOLVEX_FN(ExportRep)
    KOLVEX_FN(SetMessageHandler)
    KOLVEX_FN(LastError)
    KOLVEX_FN(SetCodePage)
#undef KOLVEX_FN
  }

  std::string Error() const {
    char buffer[1024];
    LastError(buffer, sizeof buffer);
    return buffer;
  }

 private:
  template <class F>
  void Resolve(F& fn, const char* name) {
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn) throw std::runtime_error(std::string("missing export ") + name);
  }
};

}  // namespace kolvex_host
