#include "render/XlsxExportGrid.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <variant>

namespace kolvex {
namespace {

constexpr double kLastColumnMinMM = 10;

struct PlacedText {
  double Left = 0;  // the field's left edge: the same for every value of a column
  double Right = 0;
  double X = 0;  // the line's own left end orders texts within a cell
  double Baseline = 0;
  int Row = 0, Column = 0;
  std::string Text;
};

// Calls `place` with each text of the page that shows something, with what it shows.
template <class Place>
void ForEachVisibleText(const Page& page, const DocumentTotals& totals, std::string& shown,
                        Place&& place) {
  auto visit = [&](const TextItem* text) {
    if (!text || !(text->Clip.W > 0) || !(text->Clip.H > 0)) return;
    if (!std::isfinite(text->Clip.X) || !std::isfinite(text->Clip.W) ||
        !std::isfinite(text->Baseline))
      return;
    shown = text->Text;
    shown += DeferredText(text->Deferred, totals);
    if (!shown.empty()) place(*text);
  };
  for (const PageItem& item : page.Items) {
    visit(std::get_if<TextItem>(&item));
    // A barcode's digits are a value of the sheet as well.
    if (const auto* bars = std::get_if<BarsItem>(&item))
      for (const BarsText& text : bars->Texts) visit(&text.Line);
  }
}

// Starts of clusters of sorted values, each cluster no wider than tolerance.
std::vector<double> ClusterStarts(std::vector<double> values, double tolerance) {
  std::sort(values.begin(), values.end());
  std::vector<double> starts;
  for (double v : values)
    if (starts.empty() || v - starts.back() > tolerance) starts.push_back(v);
  return starts;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

int ClusterOf(const std::vector<double>& starts, double value) {
  auto after = std::upper_bound(starts.begin(), starts.end(), value);
  return static_cast<int>(std::max<std::ptrdiff_t>(after - starts.begin() - 1, 0));
}

}  // namespace

SheetLayout PlaceTextsInCells(const PageSource& pages, const DocumentTotals& totals,
                              double toleranceMM) {
  SheetLayout sheet;
  // First the columns, from the left edges of the whole document: only the
  // distinct edges are kept, which cluster as all of them would.
  std::vector<double> lefts;
  Page page;
  std::string shown;
  for (std::size_t pageNo = 0; pageNo < pages.Count(); ++pageNo) {
    pages.Read(pageNo, page);
    ForEachVisibleText(page, totals, shown, [&lefts](const TextItem& text) {
      const auto at = std::lower_bound(lefts.begin(), lefts.end(), text.Clip.X);
      if (at == lefts.end() || *at != text.Clip.X) lefts.insert(at, text.Clip.X);
    });
  }
  if (lefts.empty()) return sheet;
  const std::vector<double> columns = ClusterStarts(std::move(lefts), toleranceMM);
  double lastRight = columns.back() + kLastColumnMinMM;

  // Then the rows, page by page: a page's rows are its own.
  std::vector<PlacedText> texts;
  int row = -1;
  for (std::size_t pageNo = 0; pageNo < pages.Count(); ++pageNo) {
    pages.Read(pageNo, page);
    texts.clear();
    ForEachVisibleText(page, totals, shown, [&](const TextItem& text) {
      const double x = std::isfinite(text.X) ? text.X : text.Clip.X;
      texts.push_back({text.Clip.X, text.Clip.X + text.Clip.W, x, text.Baseline, 0, 0, shown});
    });
    for (PlacedText& text : texts) {
      text.Column = ClusterOf(columns, text.Left);
      if (text.Column + 1 == static_cast<int>(columns.size()))
        lastRight = std::max(lastRight, text.Right);
    }
    // Rows in reading order: by baseline.
    std::stable_sort(texts.begin(), texts.end(), [](const PlacedText& a, const PlacedText& b) {
      return a.Baseline < b.Baseline;
    });
    double rowStart = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i == 0 || texts[i].Baseline - rowStart > toleranceMM) {
        ++row;
        rowStart = texts[i].Baseline;
      }
      texts[i].Row = row;
    }
    std::stable_sort(texts.begin(), texts.end(), [](const PlacedText& a, const PlacedText& b) {
      if (a.Row != b.Row) return a.Row < b.Row;
      if (a.Column != b.Column) return a.Column < b.Column;
      return a.X < b.X;
    });
    for (PlacedText& text : texts) {
      // A blanked value prints as spaces: on paper nothing, in the sheet an
      // empty cell, though its field still keeps its column and its row.
      if (IsBlank(text.Text)) continue;
      if (!sheet.Cells.empty() && sheet.Cells.back().Row == text.Row &&
          sheet.Cells.back().Column == text.Column) {
        sheet.Cells.back().Text += ' ';
        sheet.Cells.back().Text += text.Text;
      } else {
        sheet.Cells.push_back({text.Row, text.Column, std::move(text.Text)});
      }
    }
  }
  for (std::size_t i = 0; i + 1 < columns.size(); ++i)
    sheet.ColumnWidthsMM.push_back(columns[i + 1] - columns[i]);
  sheet.ColumnWidthsMM.push_back(lastRight - columns.back());
  return sheet;
}

}  // namespace kolvex
