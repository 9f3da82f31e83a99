// The message box and the progress window of prints, on a virtual screen;
// and what happens to messages where no screen can be had.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <string>

#include "WindowTestHost.h"

namespace kolvex::testing {
namespace {

using namespace std::chrono_literals;

class MessageWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowTestHost& host = WindowTestHost::Get();
    if (!host.Problem().empty()) GTEST_SKIP() << host.Problem();
    lib_ = &host.Library();
    screen_ = &host.Screen();
    MessageLog::Instance().Clear();
  }

  std::string Shot(const std::string& name) {
    const std::string path = ScreenshotDirectory() + "/" + name + ".png";
    screen_->Screenshot(path);
    std::cout << "screenshot: " << path << "\n";
    return path;
  }

  kolvex_host::Kolvex* lib_ = nullptr;
  VirtualScreen* screen_ = nullptr;
};

// No handler set: an item that does not exist is reported in a modal box,
// centred on the screen, and AgrItem returns once the user has closed it.
TEST_F(MessageWindowsTest, ShowsAMessageBoxCentredOnTheScreenUntilClosed) {
  lib_->SetMessageHandler(nullptr);
  lib_->InitReport(nullptr, nullptr);
  std::atomic<bool> returned{false};
  auto driver = std::async(std::launch::async, [&] {
    const auto box = screen_->WaitForWindow("^Kolvex$");
    EXPECT_TRUE(box) << "no message box";
    if (box) {
      const WindowGeometry geometry = screen_->Geometry(*box);
      EXPECT_NEAR(geometry.X + geometry.Width / 2, 1280 / 2, 2);
      EXPECT_NEAR(geometry.Y + geometry.Height / 2, 1024 / 2, 2);
      Shot("message-box");
      EXPECT_FALSE(returned) << "AgrItem returned with the box still open";
      screen_->Keys(*box, "Return");
    }
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
  });
  lib_->AgrItem(7, 0, "x");  // no report band 7: "ERROR: Item no existe ("
  returned = true;
  driver.get();
  EXPECT_EQ(lib_->Error().rfind("ERROR: Item no existe (", 0), 0u) << lib_->Error();
  EXPECT_TRUE(screen_->Windows("^Kolvex$").empty()) << "the box stayed on screen";
}

// A print shows its progress, named after the report, while its pages are
// generated, and takes it away when the document has gone to the printer.
TEST_F(MessageWindowsTest, ProgressWindowFollowsAPrint) {
  lib_->SetMessageHandler(MessageLog::Capture);
  const std::string title = "KvxGtkProgress" + std::to_string(::getpid());
  const std::string path = WindowTestHost::Get().Dir() + "/long.def";
  std::ofstream(path, std::ios::binary)
      << "MEDIDA MILIMETROS\nPAPEL A4\nMARGEN 10 10 10 10\nTERMICA NO\n"
         "BANDA LINEA DETALLE\n  ALTO 6\n  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 6\n";
  lib_->InitReport(path.c_str(), title.c_str());
  // Long enough for the window to be seen by polling the screen, on a busy
  // machine too: the whole print takes about a second.
  for (int i = 1; i <= 300'000; ++i) lib_->AgrItem(0, 0, ("Renglon" + std::to_string(i)).c_str());

  std::atomic<bool> returned{false};
  auto driver = std::async(std::launch::async, [&] {
    const auto progress = screen_->WaitForWindow("^Imprimiendo", 60s);
    EXPECT_TRUE(progress) << "no progress window";
    if (!progress) return;
    EXPECT_NE(screen_->Name(*progress).find(title), std::string::npos);
    EXPECT_FALSE(returned) << "PrintRep returned with the progress still shown";
    Shot("progress-window");
  });
  lib_->PrintRep();
  returned = true;
  driver.get();
  EXPECT_TRUE(MessageLog::Instance().Messages().empty());
  EXPECT_EQ(WindowTestHost::Get().Printer().WaitForJobs(title).size(), 1u);
  EXPECT_TRUE(screen_->Windows("^Imprimiendo").empty()) << "the progress stayed on screen";
}

// Where GTK cannot open the display named, messages fall back to standard
// error and return at once. GTK is started once per process, so this runs in
// a process of its own.
TEST(MessagesWithoutScreen, ADisplayThatCannotBeOpenedSendsMessagesToStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("DISPLAY", ":1023", 1);  // no server there
        ::unsetenv("WAYLAND_DISPLAY");
        kolvex_host::Kolvex lib(KOLVEX_LIBRARY);
        lib.InitReport(nullptr, nullptr);
        lib.AgrItem(7, 0, "x");
        std::_Exit(lib.Error().rfind("ERROR: Item no existe (", 0) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "kolvex: ERROR: Item no existe \\(");
}

}  // namespace
}  // namespace kolvex::testing
