// A test suite that loads the library once, as a host does (dlopen, the
// public header), with no printer (CUPS points at a port where nothing
// listens), no screen, a scratch folder and the library's messages captured.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LibraryLoader.h"

namespace kolvex_host {

template <class Base>
class LoadedLibraryFixture : public Base {
 protected:
  // prefix names the scratch folder, so that suites running at once never share one.
  static void LoadLibrary(const std::string& prefix) {
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    lib = new Kolvex(KOLVEX_LIBRARY);
    dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
  void SetUp() override {
    messages.clear();
    lib->SetMessageHandler(Capture);
  }
  static std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  static inline Kolvex* lib = nullptr;
  static inline std::filesystem::path dir;
  static inline std::vector<std::string> messages;

  // The message handler SetUp installs; a test that sets another puts this back.
  static void KOLVEX_API Capture(const char* text) { messages.emplace_back(text); }
};

}  // namespace kolvex_host
