// A host's message handler that calls back into the library, and a second
// thread calling while a call runs: the call that would pull the report from
// under the running one is refused with the reason in LastError, and the
// running call finishes on state that is still there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "LoadedLibraryFixture.h"

namespace {

namespace fs = std::filesystem;

// A definition whose second field's name is in use: the reader shows a message mid-read.
constexpr const char* kNameInUse = "BANDA B DETALLE CAMPO A CAMPO A CAMPO C\n";

class ReentrantCall : public kolvex_host::LoadedLibraryFixture<::testing::Test> {
 protected:
  static void SetUpTestSuite() { LoadLibrary("kolvex-reentrant-"); }
  void TearDown() override { lib->SetMessageHandler(Capture); }

  // What the handler does with the library, once per test; then what it saw.
  static inline std::function<void()> callBack;
  static inline std::vector<std::string> seenInHandler;
  static void KOLVEX_API CallingBack(const char* text) {
    messages.emplace_back(text);
    if (!callBack) return;
    std::function<void()> once = std::move(callBack);
    callBack = nullptr;
    once();
    seenInHandler.push_back(lib->Error());
  }
  void HandlerCalls(std::function<void()> call) {
    seenInHandler.clear();
    callBack = std::move(call);
    lib->SetMessageHandler(CallingBack);
  }
};

struct CallBack {
  const char* name;
  std::function<void()> call;
};

std::vector<CallBack> CallsBack(kolvex_host::Kolvex* lib, const fs::path& dir) {
  const std::string out = (dir / "inner.pdf").string();
  const std::string def = (dir / "inner.def").string();
  return {
      {"InitReport", [=] { lib->InitReport(def.c_str(), nullptr); }},
      {"NewRep", [=] { lib->NewRep(); }},
      {"AgrItem", [=] { lib->AgrItem(0, 0, "dentro"); }},
      {"PrintRep", [=] { lib->PrintRep(); }},
      {"ExportRep", [=] { lib->ExportRep(out.c_str(), "pdf"); }},
      {"SetCodePage", [=] { lib->SetCodePage(65001); }},
      {"CheckReport", [=] { lib->CheckReport(def.c_str(), nullptr, 0); }},
  };
}

// Each call the handler makes, from a message the reader gives mid-read, the
// store gives mid-AgrItem and a run gives mid-PrintRep: refused, named, and
// the outer call goes on with its own report.
TEST_F(ReentrantCall, AHandlerCallingBackIsRefusedAndTheRunningCallGoesOn) {
  Write("inner.def", "BANDA OTRA DETALLE CAMPO Z\n");
  const std::string def = Write("in-use.def", kNameInUse);
  struct Moment {
    const char* outer;
    std::function<void()> run;
  };
  const Moment moments[] = {
      {"InitReport", [&] { lib->InitReport(def.c_str(), nullptr); }},
      {"AgrItem", [&] { lib->AgrItem(0, 9, "x"); }},
      {"PrintRep", [&] { lib->PrintRep(); }},
      {"ExportRep", [&] { lib->ExportRep((dir / "outer.out").c_str(), "nope"); }},
  };
  for (const Moment& moment : moments) {
    for (const CallBack& inner : CallsBack(lib, dir)) {
      SCOPED_TRACE(std::string(inner.name) + " inside " + moment.outer);
      lib->SetMessageHandler(Capture);
      lib->InitReport(def.c_str(), nullptr);
      lib->AgrItem(0, 0, "uno");
      const int32_t items = lib->ItemCount(0);
      HandlerCalls(inner.call);
      messages.clear();
      moment.run();
      ASSERT_EQ(seenInHandler.size(), 1u);
      EXPECT_EQ(seenInHandler[0], std::string("ERROR: ") + inner.name +
                                      " rechazada: se llamo desde el manejador de mensajes "
                                      "durante " +
                                      moment.outer);
      // The outer call's own error stays what the host sees after it.
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(lib->Error().rfind(messages.back(), 0), 0u) << lib->Error();
      // The report read is still the current one, whole.
      EXPECT_EQ(lib->FindBand("B"), 0);
      EXPECT_EQ(lib->ItemCount(0), items);
      EXPECT_FALSE(fs::exists(dir / "inner.pdf"));
      lib->SetMessageHandler(Capture);
      EXPECT_EQ(lib->ExportRep((dir / "after.pdf").c_str(), "pdf"), 1) << lib->Error();
    }
  }
}

// What a handler may always call: the last call's error and warnings, and the
// handler itself.
TEST_F(ReentrantCall, AHandlerMayAskTheErrorAndChangeTheHandler) {
  const std::string def = Write("in-use.def", kNameInUse);
  std::string error;
  HandlerCalls([&] {
    error = lib->Error();
    lib->Warnings();
    lib->SetMessageHandler(Capture);
  });
  lib->InitReport(def.c_str(), nullptr);
  EXPECT_EQ(error, "ERROR: El nombre del campo A esta en uso!");
  EXPECT_EQ(seenInHandler, std::vector<std::string>{"ERROR: El nombre del campo A esta en uso!"});
  lib->AgrItem(5, 5, "x");
  EXPECT_EQ(messages.back(), "ERROR: Item no existe (5 , 5)");
}

// A second thread calling while an export runs is refused at once, naming the
// call that holds the library; once it is over, the second thread's calls
// work. The export is held in its handler (its format is unknown) until the
// other thread has called.
TEST_F(ReentrantCall, AnotherThreadIsRefusedWhileAnExportRuns) {
  lib->InitReport(Write("thread.def", "BANDA B DETALLE CAMPO A\n").c_str(), nullptr);
  lib->AgrItem(0, 0, "linea");
  std::promise<void> inExport, called;
  std::shared_future<void> calledYet = called.get_future().share();
  HandlerCalls([&] {
    inExport.set_value();
    calledYet.wait_for(std::chrono::seconds(30));
  });
  std::thread exporter([&] { lib->ExportRep((dir / "held.out").c_str(), "nope"); });
  inExport.get_future().wait();
  const int32_t band = lib->FindBand("B");
  const std::string refused = lib->Error();
  called.set_value();
  exporter.join();
  EXPECT_EQ(band, -1);
  EXPECT_EQ(refused,
            "ERROR: FindBand rechazada: la biblioteca esta ocupada con ExportRep en otro hilo");
  EXPECT_EQ(lib->FindBand("B"), 0);
  EXPECT_EQ(lib->LastError(nullptr, 0), 0);
  EXPECT_FALSE(fs::exists(dir / "held.out"));
}

}  // namespace
