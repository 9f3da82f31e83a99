// A PDF written while the pages flow out of the layout, the totals drawn by
// form objects written after the last page, against the same document laid
// out whole and written with its totals known: page by page the same words
// at the same places. And the outputs that cannot refer forward, which read
// a run's pages back once its totals are known: every page shows the total.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "LayoutFixture.h"
#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "engine/PageSource.h"
#include "engine/SavedReport.h"
#include "lib/Output.h"
#include "render/PngPagePath.h"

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
  // The whole one was read back from the saved report, a page at a time.
  const std::string M = std::to_string(pages);
  for (const std::string& file : {streamed, written}) {
    for (int p = 1; p <= pages; ++p) {
      const std::string text = RunCommand("pdftotext -layout -f " + std::to_string(p) + " -l " +
                                          std::to_string(p) + " '" + file + "' -");
      EXPECT_NE(text.find("Página " + std::to_string(p)), std::string::npos) << file << text;
      EXPECT_NE(text.find("de " + M), std::string::npos) << file << text;
      if (p == pages) {
        EXPECT_NE(text.find("Lineas: 300"), std::string::npos) << file << text;
      }
    }
  }
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pages with the page count written into them as plain text.
std::vector<Page> WithPageCount(std::vector<Page> pages, int count) {
  for (Page& page : pages)
    for (PageItem& item : page.Items)
      if (auto* text = std::get_if<TextItem>(&item);
          text && text->Deferred == DeferredValue::PageCount) {
        text->Text += std::to_string(count);
        text->Deferred = DeferredValue::None;
      }
  return pages;
}

using RunPagesReadBack = PdfStreamingTest;

// A saved report of a run: every page keeps its count for the end, and the
// file holds the run's total.
TEST_F(RunPagesReadBack, TheSavedReportHoldsTheCountForEveryPage) {
  const std::string saved = dir_ / "run.kvx";
  const int pages = Export(saved, "kvx");
  ASSERT_GT(pages, 5);
  const SavedDocument document = LoadReport(saved);
  EXPECT_EQ(document.Totals.PageCount, pages);
  EXPECT_EQ(document.Totals.DetailCount, 300);
  ASSERT_EQ(static_cast<int>(document.Pages.size()), pages);
  for (int p = 0; p < pages; ++p) {
    int counts = 0;
    for (const PageItem& item : document.Pages[p].Items)
      if (const auto* text = std::get_if<TextItem>(&item))
        counts += text->Deferred == DeferredValue::PageCount && text->Text == "de ";
    EXPECT_EQ(counts, 1) << "page " << p + 1;
  }
}

// The PNG of a run draws every page as if its count had been written into
// it: the same pictures, byte for byte, and not those of another count.
TEST_F(RunPagesReadBack, ThePngOfARunShowsTheCountOnEveryPage) {
  const std::string run = dir_ / "run.png";
  const int pages = Export(run, "png");
  ASSERT_GT(pages, 5);
  ASSERT_EQ(Export(dir_ / "run.kvx", "kvx"), pages);
  const SavedDocument whole = LoadReport(dir_ / "run.kvx");
  const std::string right = dir_ / "right.png", wrong = dir_ / "wrong.png";
  ASSERT_EQ(
      ExportPages(PageList(WithPageCount(whole.Pages, pages)), whole.Totals, right, "png", ""),
      pages);
  ASSERT_EQ(
      ExportPages(PageList(WithPageCount(whole.Pages, pages + 1)), whole.Totals, wrong, "png", ""),
      pages);
  auto picture = [](const std::string& path, int page) { return Bytes(PngPagePath(path, page)); };
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const std::string shown = picture(run, p);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown == picture(right, p));
    EXPECT_FALSE(shown == picture(wrong, p));
  }
}

}  // namespace
}  // namespace kolvex
