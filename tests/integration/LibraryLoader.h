/*
 * Opens the library at run time and fills one typed function pointer per name in KOLVEX_EXPORTS.
 * The list is expanded twice, to declare the members and to resolve them, so a name added there
 * gets both. Construction throws if the library does not open or a name is missing.
 */
#pragma once
// Loads libkolvex.so the way a host does and resolves every export through
// the public header's types.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "kolvex.h"

// Every export the tests resolve, once.
#define KOLVEX_EXPORTS(X) \
  X(AbrirCaja)            \
  X(PrintRep)             \
  X(PreviewRep)           \
  X(NewRep)               \
  X(AgrItem)              \
  X(ItemInfo)             \
  X(FindItem)             \
  X(ItemCount)            \
  X(FindBand)             \
  X(InitReport)           \
  X(SetPrinter)           \
  X(SetPage)              \
  X(SetFont)              \
  X(ExportRep)            \
  X(SetMessageHandler)    \
  X(LastError)            \
  X(SetCodePage)          \
  X(CheckReport)          \
  X(LastWarnings)         \
  X(SetThermal)           \
  X(SetStrict)            \
  X(PrinterName)          \
  X(DefaultPrinter)

namespace kolvex_host {

struct Kolvex {
  void* handle = nullptr;
// The member hides the function of the same name, so the :: is what reaches the header's
// declaration; decltype only reads its type and needs no linking.
#define KOLVEX_FN(name) decltype(&::name) name = nullptr;
  KOLVEX_EXPORTS(KOLVEX_FN)
#undef KOLVEX_FN

  explicit Kolvex(const char* path) {
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(dlerror());
#define KOLVEX_FN(name) Resolve(name, #name);
    KOLVEX_EXPORTS(KOLVEX_FN)
#undef KOLVEX_FN
  }

  std::string Error() const {
    char buffer[1024];
    LastError(buffer, sizeof buffer);
    return buffer;
  }

  std::string Warnings() const {
    // The call without a buffer gives the length: 10 makes an 11-byte buffer, with room for a
    // terminator, and the second call's result trims it.
    std::string text(static_cast<std::size_t>(LastWarnings(nullptr, 0)) + 1, '\0');
    text.resize(
        static_cast<std::size_t>(LastWarnings(text.data(), static_cast<int32_t>(text.size()))));
    return text;
  }

 private:
  template <class F>
  void Resolve(F& fn, const char* name) {
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn) throw std::runtime_error(std::string("missing export ") + name);
  }
};

}  // namespace kolvex_host
