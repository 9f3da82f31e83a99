#pragma once
// A virtual screen for window tests: Xvfb on a display number it picks
// itself (so parallel test processes never collide), input through xdotool,
// screenshots through ImageMagick's import. The server dies with the test
// process even when the process crashes.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PaintTestTools.h"

namespace kolvex::testing {

// Why window tests cannot run here; empty when they can.
inline std::string ScreenToolsMissing() {
  if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && "
                  "command -v import >/dev/null") != 0)
    return "needs xvfb, xdotool and imagemagick";
  return {};
}

// Polls until the condition holds or the limit passes; true when it held.
// A bound for waiting on another process, never a measurement.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

struct WindowGeometry {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

class VirtualScreen {
 public:
  VirtualScreen() = default;
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;
  ~VirtualScreen() { Stop(); }

  // Empty once the server answers, else what went wrong.
  std::string Start(int width = 1280, int height = 1024) {
    std::string server = RunCommand("command -v Xvfb");
    while (!server.empty() && server.back() == '\n') server.pop_back();
    if (server.empty()) return "no Xvfb";
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int ready[2];
    if (::pipe(ready) != 0) return "pipe failed";
    const std::string fd = std::to_string(ready[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(ready[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(server.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    if (pid_ < 0) {
      ::close(ready[0]);
      return "fork failed";
    }
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) return "Xvfb did not start";
    display_ = ":" + number;
    return {};
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  const std::string& Display() const { return display_; }

  // An X client of this screen, its output.
  std::string Run(const std::string& command) const {
    return RunCommand("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }

  // Visible windows whose name matches the regular expression.
  std::vector<std::string> Windows(const std::string& name) const {
    std::istringstream ids(Run("xdotool search --onlyvisible --name " + Quote(name)));
    std::vector<std::string> found;
    for (std::string id; ids >> id;) found.push_back(id);
    return found;
  }

  // The first visible window of that name, once there is one.
  std::optional<std::string> WaitForWindow(
      const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
    std::optional<std::string> window;
    WaitUntil(
        [&] {
          const auto found = Windows(name);
          if (!found.empty()) window = found.front();
          return window.has_value();
        },
        limit);
    return window;
  }

  std::string Name(const std::string& window) const {
    std::string name = Run("xdotool getwindowname " + window);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
  }

  WindowGeometry Geometry(const std::string& window) const {
    WindowGeometry geometry;
    std::istringstream lines(Run("xdotool getwindowgeometry --shell " + window));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals);
      const int value = std::atoi(line.c_str() + equals + 1);
      if (key == "X") geometry.X = value;
      if (key == "Y") geometry.Y = value;
      if (key == "WIDTH") geometry.Width = value;
      if (key == "HEIGHT") geometry.Height = value;
    }
    return geometry;
  }

  // Keys as xdotool names them ("Next", "ctrl+s"), typed into the window.
  void Keys(const std::string& window, const std::string& keys) const {
    Run("xdotool windowfocus --sync " + window + " key --clearmodifiers --delay 30 " + keys);
  }

  void Type(const std::string& window, const std::string& text) const {
    Run("xdotool windowfocus --sync " + window + " type --clearmodifiers --delay 10 " +
        Quote(text));
  }

  // The whole screen as a PNG file.
  bool Screenshot(const std::string& path) const {
    Run("import -window root " + Quote(path));
    return std::filesystem::exists(path);
  }

 private:
  static std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  pid_t pid_ = 0;
  std::string display_;
};

// Where screenshots are kept for a person to look at (gitignored).
inline std::string ScreenshotDirectory() {
  const std::string dir = std::string(KOLVEX_SOURCE_DIR) + "/test-output/gtk";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace kolvex::testing
