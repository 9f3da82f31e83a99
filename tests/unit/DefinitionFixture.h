#pragma once
// Reads definitions written in a test into a fresh report, with the messages
// and the reader's notes captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FakeSystem.h"
#include "ReportFixture.h"
#include "engine/Masks.h"
#include "engine/QRPrinter.h"
#include "model/RepDef.h"
#include "parser/ReaderState.h"
#include "parser/RepParser.h"
#include "parser/ReportStatements.h"

namespace kolvex::testing {

class Definition : public ::testing::Test {
 protected:
  Definition() {
    // The system's defaults vary by machine; every test starts from these.
    report.Units = TQRUnit::MM;
    report.Page.SetPaperSize(TQRPaperSize::A4);
    InstallPrinters({"PDF", "Termica Epson TM-T20", "Laser Oficina", "Termica Star"});
  }
  void InstallPrinters(std::vector<std::string> names) { system_.SetPrinters(std::move(names)); }

  FakeSystem system_;

  // Reads the text as a whole definition and finds its printer, as the
  // library does; an error that ends reading passes on.
  void Read(const std::string& text) {
    ReaderState state(text, ReadOptions{&notes});
    state.SigToken();
    LeaReporte(report, state);
    ResuelvaImpresora(report);
  }

  TQRBand& Band(int index) { return *report.Bands().at(index); }
  template <class Control>
  Control& Field(int band, int item) {
    auto* control = dynamic_cast<Control*>(Band(band).Controls().at(item));
    if (!control) throw std::runtime_error("field of another kind");
    return *control;
  }
  // The texts of the notes of one kind, in order.
  std::vector<std::string> Noted(ReadNote::Kind kind) const {
    std::vector<std::string> out;
    for (const ReadNote& n : notes)
      if (n.kind == kind) out.push_back(n.text);
    return out;
  }

  TQRep report;
  std::vector<ReadNote> notes;
  MessageCapture messages;
};

// A file in the temporary directory, named after the process and the running
// test so that tests run in parallel never share one; removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& contents) : path_(UniquePath()) {
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  static std::string UniquePath() {
    static int counter = 0;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    return ::testing::TempDir() + "kolvex_" + std::to_string(getpid()) + "_" + name + "_" +
           std::to_string(++counter) + ".def";
  }
  std::string path_;
};

}  // namespace kolvex::testing
