/*
 * Loads the GTK module at most once and hands out its function table. Both public functions look
 * for a named display first, then share one Loaded record that Load fills with either the table or
 * the reason for the failure. A failed load is remembered, while HasScreen is asked again on each
 * call that has a table.
 */
#include "platform/posix/WindowingModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace kolvex {
namespace {

constexpr const char* kModuleFile = "libkolvex-gtk.so";

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as not set.
    if (value && *value) return true;
  }
  return false;
}

// The module sits in the directory of the binary that holds this code.
std::string ModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&WindowingModule), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  const std::size_t slash = path.find_last_of('/');
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return path + kModuleFile;
}

struct Loaded {
  std::once_flag once;
  const KolvexWindowingApi* api = nullptr;
  std::string problem;
};

Loaded& Module() {
  static Loaded loaded;
  return loaded;
}

// Never unloaded: GTK cannot be taken out of a process once it ran.
void Load(Loaded& loaded) {
  const std::string path = ModulePath();
  // RTLD_NOW resolves the functions here, so a missing one is reported as a problem now instead of
  // ending the process at its first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = dlerror();
    loaded.problem = why ? why : path;
    return;
  }
  auto entry = reinterpret_cast<KolvexWindowingEntry>(dlsym(handle, KOLVEX_WINDOWING_ENTRY));
  const KolvexWindowingApi* api = entry ? entry(KOLVEX_WINDOWING_VERSION) : nullptr;
  // A larger table is accepted; a smaller one could lack fields read through this type.
  if (!api || api->Version != KOLVEX_WINDOWING_VERSION || api->Size < sizeof(KolvexWindowingApi)) {
    loaded.problem = path + ": version del modulo distinta";
    return;
  }
  loaded.api = api;
}

}  // namespace

const KolvexWindowingApi* WindowingModule() {
  if (!DisplayNamed()) return nullptr;
  Loaded& loaded = Module();
  std::call_once(loaded.once, [&loaded] { Load(loaded); });
  if (!loaded.api || !loaded.api->HasScreen()) return nullptr;
  return loaded.api;
}

std::string WindowingModuleProblem() {
  if (!DisplayNamed()) return {};
  Loaded& loaded = Module();
  std::call_once(loaded.once, [&loaded] { Load(loaded); });
  return loaded.problem;
}

}  // namespace kolvex
