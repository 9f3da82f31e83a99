#pragma once
// The process-wide setting of the window tests, made on first use and taken
// down after the last test: a private CUPS server whose default queue is a
// raw one with a listener behind it, a virtual screen, and the library loaded
// after both, as a host loads it (it reads the printer list once per
// process). The screen stays up until the process ends: GTK leaves a process
// whose display goes away.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CupsFixture.h"
#include "LibraryLoader.h"
#include "ScreenFixture.h"

namespace kolvex::testing {

// Messages the library routes to the host, from whichever thread.
class MessageLog {
 public:
  static void KOLVEX_API Capture(const char* text) {
    MessageLog& log = Instance();
    std::lock_guard<std::mutex> lock(log.mutex_);
    log.messages_.emplace_back(text);
  }
  static MessageLog& Instance() {
    static MessageLog log;
    return log;
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  void Clear() { KeepFirst(0); }
  void KeepFirst(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (messages_.size() > count) messages_.resize(count);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

class WindowTestHost {
 public:
  static WindowTestHost& Get() {
    static WindowTestHost* host = new WindowTestHost;  // taken down by the environment
    return *host;
  }
  static void TakeDown() {
    WindowTestHost& host = Get();
    if (host.cups_) host.cups_->Stop();
    host.screen_.Stop();
    if (!host.dir_.empty()) std::filesystem::remove_all(host.dir_);
  }

  // Empty when the tests can run; else why not.
  const std::string& Problem() const { return problem_; }
  kolvex_host::Kolvex& Library() { return *library_; }
  VirtualScreen& Screen() { return screen_; }
  RawPrinterListener& Printer() { return *printer_; }
  const std::string& Dir() const { return dir_; }
  ScopedEnvironment& Environment() { return environment_; }

 private:
  WindowTestHost() {
    problem_ = ScreenToolsMissing();
    if (problem_.empty()) problem_ = CupsServerUnavailable();
    if (!problem_.empty()) return;
    char pattern[] = "/tmp/kolvex-gtk-test-XXXXXX";
    dir_ = ::mkdtemp(pattern) ? pattern : "";
    printer_ = std::make_unique<RawPrinterListener>();
    cups_ = std::make_unique<PrivateCupsServer>();
    problem_ = cups_->Start({"+KolvexGtkRaw=" + printer_->DeviceUri()});
    if (!problem_.empty()) return;
    problem_ = screen_.Start();
    if (!problem_.empty()) return;
    cups_->Use(environment_);
    environment_.Set("DISPLAY", screen_.Display().c_str());
    environment_.Set("WAYLAND_DISPLAY", nullptr);
    // No session services: no accessibility bus, no dconf, files under the test's directory.
    environment_.Set("NO_AT_BRIDGE", "1");
    environment_.Set("GSETTINGS_BACKEND", "memory");
    environment_.Set("GTK_THEME", "Adwaita");
    for (const char* xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const std::string path = dir_ + "/" + xdg;
      std::filesystem::create_directories(path);
      environment_.Set(xdg, path.c_str());
    }
    library_ = std::make_unique<kolvex_host::Kolvex>(KOLVEX_LIBRARY);
  }

  std::string problem_;
  std::string dir_;
  std::unique_ptr<RawPrinterListener> printer_;
  std::unique_ptr<PrivateCupsServer> cups_;
  VirtualScreen screen_;
  ScopedEnvironment environment_;
  std::unique_ptr<kolvex_host::Kolvex> library_;
};

class WindowTestEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { WindowTestHost::TakeDown(); }
};

}  // namespace kolvex::testing
