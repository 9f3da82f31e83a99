// A PDF written while the pages flow out of the layout, the totals drawn by
// form objects written after the last page, against the same document laid
// out whole and written with its totals known: page by page the same words
// at the same places.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "engine/SavedReport.h"
#include "lib/Output.h"

namespace kolvex {
namespace {

using testing::RunCommand;

// Every word of every page with its box, as pdftotext -bbox gives them.
struct Word {
  int Page;
  std::string Text;
  double XMin, YMin, XMax, YMax;
};

std::vector<Word> WordsOf(const std::string& pdf) {
  const std::string html = RunCommand("pdftotext -bbox '" + pdf + "' -");
  std::vector<Word> words;
  int page = 0;
  static const std::regex kWord(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::size_t at = 0;
  for (;;) {
    const std::size_t nextPage = html.find("<page ", at), nextWord = html.find("<word ", at);
    if (nextWord == std::string::npos) break;
    if (nextPage < nextWord) {
      ++page;
      at = nextPage + 1;
      continue;
    }
    const std::size_t end = html.find("</word>", nextWord);
    std::smatch m;
    const std::string line = html.substr(nextWord, end + 7 - nextWord);
    if (std::regex_match(line, m, kWord))
      words.push_back(
          {page, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    at = end;
  }
  return words;
}

class PdfStreamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand("fc-match -f '%{family}' Arial").find("Liberation") == std::string::npos)
      GTEST_SKIP() << "Liberation fonts are missing";
    TQRBand& header = invoice_.Band(rbPageHeader, "CABECERA", 10);
    invoice_.Text(header, "Comercial Kolvex");
    // The report holds the host's bytes: Windows-1252.
    TQRSysData& page = invoice_.SysData(header, qrsPageNumber, "P\xE1gina ");
    page.Size = TQRSize{50, 0, 20, 5};
    TQRSysData& of = invoice_.SysData(header, qrsPageCount, "de ");
    of.Size = TQRSize{70, 0, 20, 5};
    TQRBand& detail = invoice_.Band(rbDetail, "DETALLE", 6);
    invoice_.Text(detail, "");
    TQRBand& summary = invoice_.Band(rbSummary, "RESUMEN", 8);
    // Right-justified: the completed line is aligned again once its count is known.
    TQRSysData& count = invoice_.SysData(summary, qrsDetailCount, "Lineas: ");
    count.Size = TQRSize{40, 0, 50, 6};
    count.Alignment = taRightJustify;
    invoice_.Records(invoice_.report.IndiceBanda("DETALLE"), 300, "Articulo numero ");
    invoice_.report.InstaleEventos();
  }

  int Export(const std::string& path, const std::string& format) {
    TQRep& report = invoice_.report;
    report.NuevoRegistro();
    report.DetalleActual = report.SigBandaDetalle(-1);
    return ExportReport(report, path, format);
  }

  testing::LaidReport invoice_{100, 120};
  testing::TempDir dir_;
};

TEST_F(PdfStreamingTest, PagesWrittenAsTheyComeEqualTheDocumentLaidOutWhole) {
  const std::string streamed = dir_ / "streamed.pdf", saved = dir_ / "whole.kvx";
  const int pages = Export(streamed, "pdf");
  ASSERT_GT(pages, 5);
  ASSERT_EQ(Export(saved, "kvx"), pages);
  const SavedDocument whole = LoadReport(saved);
  ASSERT_EQ(whole.Totals.PageCount, pages);
  const std::string written = dir_ / "whole.pdf";
  ASSERT_EQ(ExportPages(PageList(whole.Pages), whole.Totals, written, "pdf", ""), pages);

  // The totals of the streamed file are form objects; the whole one has none.
  const std::string raw = RunCommand("cat '" + streamed + "'");
  EXPECT_NE(raw.find("/Subtype /Form"), std::string::npos);
  EXPECT_EQ(RunCommand("cat '" + written + "'").find("/Subtype /Form"), std::string::npos);
  for (const std::string& file : {streamed, written})
    EXPECT_NE(RunCommand("qpdf --check '" + file + "' 2>&1").find("No syntax or stream"),
              std::string::npos)
        << file;

  const std::vector<Word> a = WordsOf(streamed), b = WordsOf(written);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("word " + std::to_string(i) + " of page " + std::to_string(a[i].Page));
    EXPECT_EQ(a[i].Page, b[i].Page);
    EXPECT_EQ(a[i].Text, b[i].Text);
    EXPECT_NEAR(a[i].XMin, b[i].XMin, 0.01);
    EXPECT_NEAR(a[i].YMin, b[i].YMin, 0.01);
    EXPECT_NEAR(a[i].XMax, b[i].XMax, 0.01);
    EXPECT_NEAR(a[i].YMax, b[i].YMax, 0.01);
  }
  // Every page says which it is and of how many; the count ends the document.
  const std::string M = std::to_string(pages);
  for (int p = 1; p <= pages; ++p) {
    const std::string text = RunCommand("pdftotext -layout -f " + std::to_string(p) + " -l " +
                                        std::to_string(p) + " '" + streamed + "' -");
    EXPECT_NE(text.find("Página " + std::to_string(p)), std::string::npos) << text;
    EXPECT_NE(text.find("de " + M), std::string::npos) << text;
    if (p == pages) {
      EXPECT_NE(text.find("Lineas: 300"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace kolvex
