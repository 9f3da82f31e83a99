// The preview window as a host and its user meet it: PreviewRep through the
// public header on a virtual screen, driven with xdotool from another thread
// and looked at in screenshots (kept in test-output/gtk).
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ShownPage.h"
#include "WindowTestHost.h"

namespace kolvex::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

constexpr double kA4WidthMM = 210;

// A4 with 10 mm margins. Page 1 begins with a title band whose big bold
// mark stands on the right; detail lines (6 mm) stay on the left, so the
// mark's place is dark on page 1 only. 100 lines make pages of 42, 46 and 12.
// TERMICA NO in each: the raw queue of the tests gets PDF, to be read back.
const char* const kMarked =
    "MEDIDA MILIMETROS\nPAPEL A4\nMARGEN 10 10 10 10\nFUENTE Arial 10 NEGRO\nTERMICA NO\n"
    "BANDA PORTADA TITULO\n  ALTO 20\n"
    "  CAMPO MARCA VALOR 'WWWWWW' FUENTE Arial 36 NEGRO NEGRITA MARGEN 110 0 ANCHO 80 ALTO 18\n"
    "BANDA LINEA DETALLE\n  ALTO 6\n  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 6\n";
// Descriptions that wrap into several lines: a long document takes a while.
const char* const kWrapped =
    "MEDIDA MILIMETROS\nPAPEL A4\nMARGEN 10 10 10 10\nFUENTE Arial 10 NEGRO\nTERMICA NO\n"
    "BANDA LINEA DETALLE\n  ALTO 6\n"
    "  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 6 EXPANDE VERTICAL\n";
const char* const kPlain =
    "MEDIDA MILIMETROS\nPAPEL A4\nMARGEN 10 10 10 10\nFUENTE Arial 10 NEGRO\nTERMICA NO\n"
    "BANDA LINEA DETALLE\n  ALTO 6\n  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 6\n";

// Places on the paper, millimetres: x, y, width, height.
struct PaperArea {
  double X, Y, W, H;
};
constexpr PaperArea kMark{125, 12, 60, 12};        // the title's mark
constexpr PaperArea kNothing{80, 40, 30, 120};     // never printed on
constexpr PaperArea kLowerLines{10, 100, 30, 70};  // lines of pages 1 and 2, not of page 3

std::vector<std::string> Lines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Renglon" + std::to_string(i));
  return lines;
}

int ThreadsOfThisProcess() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    ::closedir(tasks);
  }
  return count;
}

// The thread count once it came down to at most `baseline`, or after 20 s: the
// toolkit's own helper threads may end a while after a window closed, a
// worker the preview failed to stop never does.
int ThreadsOnceSettled(int baseline) {
  int count = ThreadsOfThisProcess();
  for (int i = 0; i < 200 && count > baseline; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    count = ThreadsOfThisProcess();
  }
  return count;
}

class PreviewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowTestHost& host = WindowTestHost::Get();
    if (!host.Problem().empty()) GTEST_SKIP() << host.Problem();
    lib_ = &host.Library();
    screen_ = &host.Screen();
    MessageLog::Instance().Clear();
    lib_->SetMessageHandler(MessageLog::Capture);
  }

  void Document(const std::string& definition, const std::vector<std::string>& lines,
                const char* title = nullptr) {
    const std::string path = WindowTestHost::Get().Dir() + "/report.def";
    std::ofstream(path, std::ios::binary) << definition;
    lib_->InitReport(path.c_str(), title);
    const int band = lib_->FindBand("LINEA");
    ASSERT_GE(band, 0);
    for (const std::string& line : lines) lib_->AgrItem(band, 0, line.c_str());
  }

  // PreviewRep on this thread, as a host calls it, while the steps drive the
  // window from another. Whatever the steps did, the windows are then closed
  // with Escape until PreviewRep returns, so a failing step never hangs.
  template <class Steps>
  void PreviewWhile(Steps steps) {
    std::atomic<bool> returned{false};
    auto driver = std::async(std::launch::async, [&] {
      steps();
      const bool closed = WaitUntil(
          [&] {
            if (returned) return true;
            for (const char* name :
                 {"^Kolvex$", "^(Guardar|Abrir) informe", "^Exportar$", "^Vista previa"})
              for (const std::string& window : screen_->Windows(name))
                screen_->Keys(window, "Escape");
            return returned.load();
          },
          60s);
      EXPECT_TRUE(closed) << "the preview did not close";
    });
    lib_->PreviewRep();
    returned = true;
    driver.get();
  }

  // The preview window, once its pages are all generated.
  std::string WaitForCompletePreview() {
    const auto window = screen_->WaitForWindow("^Vista previa");
    if (!window) return {};
    WaitUntil([&] { return screen_->Name(*window).find("generando") == std::string::npos; });
    return *window;
  }

  std::string Shot(const std::string& name) {
    const std::string path = ScreenshotDirectory() + "/" + name + ".png";
    screen_->Screenshot(path);
    return path;
  }

  // One screenshot: whether the page shown passes the check.
  bool ShowsPage(const std::string& window, const std::string& name,
                 const std::function<bool(const PngImage&, const ShownPage&)>& check) {
    PngImage shot(Shot(name));
    const ShownPage page = FindShownPage(shot, screen_->Geometry(window), kA4WidthMM);
    return page.Found && check(shot, page);
  }

  // Takes screenshots until the page shown passes the check; the last one is kept.
  bool WaitForShownPage(const std::string& window, const std::string& name,
                        const std::function<bool(const PngImage&, const ShownPage&)>& check) {
    const bool passed = WaitUntil([&] { return ShowsPage(window, name, check); }, 10s);
    std::cout << "screenshot: " << ScreenshotDirectory() << "/" << name << ".png\n";
    return passed;
  }

  // Gives a file dialog the file's name and confirms it, again while the
  // dialog stays open: keys sent before it is ready are lost (a loaded
  // machine, the sanitizers). The path's first "/" brings up the location
  // entry of an open dialog; ctrl+l would hide it again on a second try.
  void EnterFileName(const std::string& dialog, const std::string& name, const std::string& file) {
    const auto open = [&] { return !screen_->Windows(name).empty(); };
    for (int tries = 1; tries <= 4 && open(); ++tries) {
      // A dialog can be on the screen before its widgets take keys.
      std::this_thread::sleep_for(tries * 300ms);
      screen_->Keys(dialog, "ctrl+a");
      screen_->Type(dialog, file);
      // The first Return may only take the completion the entry offers.
      for (int enter = 0; enter < 2 && open(); ++enter) {
        screen_->Keys(dialog, "Return");
        WaitUntil([&] { return !open(); }, 2s);
      }
    }
  }

  // Opens the file dialog `name` with `keys` and chooses the file, from the
  // start again while `done` does not come: when the name's keys were lost,
  // a Return takes what the dialog offered instead (its default name, the
  // recent file). A `done` that never comes still fails.
  bool ChooseFile(const std::string& window, const char* keys, const std::string& name,
                  const std::string& file, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      // What a wrong file earns (a message) goes with the attempt.
      const std::size_t messages = MessageLog::Instance().Messages().size();
      if (screen_->Windows(name).empty()) screen_->Keys(window, keys);
      const auto dialog = screen_->WaitForWindow(name);
      if (!dialog) return false;
      EnterFileName(*dialog, name, file);
      if (WaitUntil(done, 20s)) return true;
      std::cout << name << " " << file << ": not taken, again; screenshot: " << Shot("not-taken")
                << "\n";
      MessageLog::Instance().KeepFirst(messages);
    }
    return false;
  }

  static double Dark(const PngImage& shot, const ShownPage& page, const PaperArea& area) {
    return DarkShare(shot, page, area.X, area.Y, area.W, area.H);
  }
  static bool IsFirstPage(const PngImage& shot, const ShownPage& page) {
    return Dark(shot, page, kMark) > 0.05 && Dark(shot, page, kNothing) == 0;
  }

  kolvex_host::Kolvex* lib_ = nullptr;
  VirtualScreen* screen_ = nullptr;
};

TEST_F(PreviewWindowTest, ShowsTheFirstPageToTheWidthAndFollowsPageAndZoomKeys) {
  Document(kMarked, Lines(100));
  int fittedWidth = 0;
  PreviewWhile([&] {
    const std::string window = WaitForCompletePreview();
    ASSERT_FALSE(window.empty());
    const WindowGeometry geometry = screen_->Geometry(window);

    EXPECT_TRUE(WaitForShownPage(window, "preview-page1", [&](auto& shot, auto& page) {
      fittedWidth = page.Width();
      return IsFirstPage(shot, page) && Dark(shot, page, kLowerLines) > 0.01;
    })) << "page 1 with its mark, drawn to the window's width";
    // The paper fills the width but for the grey margin on either side.
    EXPECT_NEAR(fittedWidth, geometry.Width - 24, 8);

    screen_->Keys(window, "Next");
    EXPECT_TRUE(WaitForShownPage(window, "preview-page2", [](auto& shot, auto& page) {
      return Dark(shot, page, kMark) == 0 && Dark(shot, page, kLowerLines) > 0.01;
    })) << "PgDn shows page 2: lines, no mark";

    screen_->Keys(window, "End");
    EXPECT_TRUE(WaitForShownPage(window, "preview-page3", [](auto& shot, auto& page) {
      return Dark(shot, page, kMark) == 0 && Dark(shot, page, kLowerLines) == 0;
    })) << "End shows the last page, of 12 lines";

    screen_->Keys(window, "Home");
    EXPECT_TRUE(WaitForShownPage(window, "preview-home", IsFirstPage)) << "Home shows page 1";

    // Each step of zoom is a factor of 1.25, away from the fitted width.
    struct ZoomStep {
      const char* Key;
      double Factor;
    };
    for (const ZoomStep& step :
         {ZoomStep{"minus", 1 / 1.25}, ZoomStep{"minus", 1 / 1.5625}, ZoomStep{"plus", 1 / 1.25}}) {
      screen_->Keys(window, step.Key);
      const double expected = fittedWidth * step.Factor;
      EXPECT_TRUE(WaitForShownPage(
          window, std::string("preview-zoom-") + step.Key,
          [&](auto&, auto& page) { return std::abs(page.Width() - expected) <= 3; }))
          << step.Key << ": expected a page " << expected << " pixels wide";
    }
    screen_->Keys(window, "Escape");
  });
  EXPECT_TRUE(MessageLog::Instance().Messages().empty());
}

TEST_F(PreviewWindowTest, DrawsOnlyTheLinesThatFitTheirFieldsAndNothingOutside) {
  // A right-aligned number wider than its field, in a box of one line and a
  // half (Arial 20 steps 8.1 mm): it stays whole, cut at the field's left
  // edge, and no second line shows its tops in the box's lower part.
  const char* const overlong =
      "MEDIDA MILIMETROS\nPAPEL A4\nMARGEN 10 10 10 10\nFUENTE Arial 20 NEGRO\n"
      "BANDA LINEA DETALLE\n  ALTO 14\n"
      "  CAMPO TEXTO MARGEN 20 0 ANCHO 40 ALTO 12 JUSTIFICACION DERECHA\n";
  Document(overlong, {"1234567890123 45", "1234567890123 45"});
  static constexpr PaperArea kFirstLine{30, 10, 40, 8}, kBelowIt{30, 18.5, 40, 3.5},
      kLeftOfField{10, 10, 19.5, 28}, kRightOfField{70.5, 10, 40, 28};
  PreviewWhile([&] {
    const std::string window = WaitForCompletePreview();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForShownPage(window, "preview-overlong", [](auto& shot, auto& page) {
      return Dark(shot, page, kFirstLine) > 0.05 && Dark(shot, page, kBelowIt) == 0 &&
             Dark(shot, page, kLeftOfField) == 0 && Dark(shot, page, kRightOfField) == 0;
    })) << "the number whole on its line, nothing below it or beside the field";
    screen_->Keys(window, "Escape");
  });
  EXPECT_TRUE(MessageLog::Instance().Messages().empty());
}

TEST_F(PreviewWindowTest, SavesThePagesOpensPrintsAndExportsThemRefusingADamagedFile) {
  const std::string dir = WindowTestHost::Get().Dir();
  const std::string saved = dir + "/saved-" + std::to_string(::getpid()) + ".kvx";
  const std::string damaged = dir + "/damaged.kvx";
  fs::remove(saved);

  Document(kMarked, Lines(100));
  PreviewWhile([&] {
    const std::string window = WaitForCompletePreview();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(ChooseFile(window, "ctrl+s", "^Guardar informe", saved,
                           [&] { return fs::exists(saved) && fs::file_size(saved) > 0; }));
    screen_->Keys(window, "Escape");
  });
  ASSERT_TRUE(fs::exists(saved));
  {
    // Whole at first, cut in the middle: the reader's checks refuse it.
    std::ifstream in(saved, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }

  // Another document without the mark, then the saved one opened in its window.
  const std::string title = "KvxGtkOpened" + std::to_string(::getpid());
  const std::string exported = dir + "/opened-" + std::to_string(::getpid()) + ".pdf";
  fs::remove(exported);
  Document(kPlain, Lines(100), title.c_str());
  PreviewWhile([&] {
    const std::string window = WaitForCompletePreview();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForShownPage(window, "open-before", [](auto& shot, auto& page) {
      return Dark(shot, page, kMark) == 0 && Dark(shot, page, kLowerLines) > 0.01;
    }));
    EXPECT_TRUE(ChooseFile(window, "ctrl+o", "^Abrir informe", saved, [&] {
      return ShowsPage(window, "open-saved", IsFirstPage);
    })) << "the saved report's first page, with its mark";
    EXPECT_TRUE(ChooseFile(window, "ctrl+o", "^Abrir informe", damaged, [] {
      const auto messages = MessageLog::Instance().Messages();
      return !messages.empty() && messages.back().find("informe guardado") != std::string::npos;
    })) << "a damaged file gives a message";
    EXPECT_TRUE(WaitForShownPage(window, "open-damaged", IsFirstPage))
        << "the pages shown stay as they were";
    // Printed and exported as it was saved: there is no run behind it.
    screen_->Keys(window, "ctrl+p");
    EXPECT_EQ(WindowTestHost::Get().Printer().WaitForJobs(title).size(), 1u);
    EXPECT_TRUE(ChooseFile(window, "ctrl+e", "^Exportar$", exported,
                           [&] { return fs::exists(exported) && fs::file_size(exported) > 0; }));
    screen_->Keys(window, "Escape");
  });
  const auto jobs = WindowTestHost::Get().Printer().WaitForJobs(title, 1, 1s);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string printed = dir + "/opened-printed.pdf";
  std::ofstream(printed, std::ios::binary) << jobs[0];
  for (const std::string& pdf : {printed, exported}) {
    const std::string text = RunCommand("pdftotext '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("WWWWWW"), std::string::npos) << pdf << ": the saved report's mark";
    EXPECT_NE(text.find("Renglon100\n"), std::string::npos) << pdf << ": its last line";
    EXPECT_EQ(RunCommand("pdfinfo '" + pdf + "' 2>&1 | sed -n 's/^Pages: *//p'"), "3\n") << pdf;
  }
  const auto messages = MessageLog::Instance().Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("ERROR:", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("informe guardado"), std::string::npos) << messages[0];
}

// The window's print is a new run from the first record: the raw queue gets
// every line once, in order, as the preview showed them.
TEST_F(PreviewWindowTest, PrintsFromTheWindowTheSameLinesOnTheChosenPrinter) {
  const std::string title = "KvxGtkPrint" + std::to_string(::getpid());
  const std::vector<std::string> lines = Lines(100);
  Document(kMarked, lines, title.c_str());
  PreviewWhile([&] {
    const std::string window = WaitForCompletePreview();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForShownPage(window, "print-preview", IsFirstPage));
    screen_->Keys(window, "ctrl+p");
    EXPECT_EQ(WindowTestHost::Get().Printer().WaitForJobs(title).size(), 1u);
    screen_->Keys(window, "Escape");
  });
  const auto jobs = WindowTestHost::Get().Printer().WaitForJobs(title, 1, 1s);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string pdf = WindowTestHost::Get().Dir() + "/printed.pdf";
  std::ofstream(pdf, std::ios::binary) << jobs[0];
  const std::string text = RunCommand("pdftotext '" + pdf + "' - 2>/dev/null");
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = text.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order";
    at = found + line.size();
  }
  EXPECT_EQ(text.find("Renglon1\n", text.find("Renglon1\n") + 1), std::string::npos)
      << "printed once";
  EXPECT_TRUE(MessageLog::Instance().Messages().empty());
}

// The run of a long document is still going when the window closes: the
// close cancels it, the run's thread ends, and a new preview works at once.
TEST_F(PreviewWindowTest, ClosingWhileGeneratingStopsTheRunAndLeavesNoThread) {
  Document(kPlain, Lines(5));
  PreviewWhile([&] {
    const std::string window = WaitForCompletePreview();
    ASSERT_FALSE(window.empty());
    screen_->Keys(window, "Escape");
  });
  const int threads = ThreadsOfThisProcess();

  std::vector<std::string> descriptions;
  for (int i = 1; i <= 100'000; ++i)
    descriptions.push_back("Renglon" + std::to_string(i) +
                           " con una descripcion larga del articulo vendido, sus medidas, su "
                           "color, su material y las condiciones de su garantia");
  Document(kWrapped, descriptions);
  std::string nameWhenClosed;
  PreviewWhile([&] {
    const auto window = screen_->WaitForWindow("^Vista previa");
    ASSERT_TRUE(window);
    nameWhenClosed = screen_->Name(*window);
    Shot("closing-while-generating");
    screen_->Keys(*window, "Escape");
  });
  EXPECT_NE(nameWhenClosed.find("generando"), std::string::npos)
      << "closed after the run ended: " << nameWhenClosed;
  EXPECT_LE(ThreadsOnceSettled(threads), threads);

  Document(kMarked, Lines(10));
  PreviewWhile([&] {
    const std::string window = WaitForCompletePreview();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(WaitForShownPage(window, "preview-again", IsFirstPage));
    screen_->Keys(window, "Escape");
  });
  EXPECT_LE(ThreadsOnceSettled(threads), threads);
  EXPECT_TRUE(MessageLog::Instance().Messages().empty());
}

TEST_F(PreviewWindowTest, WithoutADisplayReportsThatThereIsNoScreen) {
  Document(kPlain, Lines(3));
  ScopedEnvironment noScreen;
  noScreen.Set("DISPLAY", nullptr);
  noScreen.Set("WAYLAND_DISPLAY", nullptr);
  lib_->PreviewRep();
  const auto messages = MessageLog::Instance().Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("ERROR: No hay pantalla para la vista previa", 0), 0u) << messages[0];
}

}  // namespace
}  // namespace kolvex::testing
