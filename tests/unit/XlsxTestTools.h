#pragma once
// Pages laid out as a table, and .xlsx files read back through openpyxl, for
// the tests of both spreadsheet writers.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "HtmlExportTestTools.h"
#include "engine/Page.h"

namespace kolvex::testing {

// A text in a field whose left edge is fieldX, drawn from lineX (a right
// aligned value starts further right the shorter it is).
inline TextItem Cell(std::string text, double fieldX, double baseline, double lineX = -1) {
  return MakeText(std::move(text), lineX < 0 ? fieldX : lineX, baseline,
                  {fieldX, baseline - 4, 40, 5});
}

// An invoice listing: description, quantity and a right-aligned amount, its
// header repeated on the second page.
inline std::vector<Page> TwoPageTable(const std::vector<std::string>& descriptions) {
  auto header = [](Page& page) {
    page.Items.push_back(Cell("Articulo", 10, 20));
    page.Items.push_back(Cell("Cant.", 80, 20.4));
    page.Items.push_back(Cell("Importe", 130, 19.8, 150));
  };
  std::vector<Page> pages(2);
  header(pages[0]);
  header(pages[1]);
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    Page& page = pages[i < 2 ? 0 : 1];
    double baseline = 30 + 6 * static_cast<double>(i % 2);
    page.Items.push_back(Cell(descriptions[i], 10, baseline));
    page.Items.push_back(Cell(std::to_string(i + 1), 80.6, baseline));
    page.Items.push_back(Cell(std::to_string(10 * (i + 1)) + ".50", 130, baseline, 160 - i));
  }
  return pages;
}

using CellAt = std::tuple<int, int, std::string>;

// Prints the sheet as openpyxl reads it: each cell with its type and whether
// it holds a formula, and the column widths.
constexpr char kReadSheetScript[] = R"PY(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = [[c.row - 1, c.column - 1, c.value, c.data_type, c.number_format]
         for row in sheet.iter_rows() for c in row if c.value is not None]
widths = {k: v.width for k, v in sheet.column_dimensions.items()}
print(json.dumps({"sheets": len(book.worksheets), "name": sheet.title,
                  "title": book.properties.title, "cells": cells, "widths": widths}))
)PY";

// Writes .xlsx files into a private directory and reads them back; skipped
// where python3-openpyxl is missing.
class XlsxReadBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunCommand(SystemPython() + " -c 'import openpyxl; print(1)' 2>/dev/null") != "1\n")
      GTEST_SKIP() << "python3-openpyxl is not installed";
  }
  nlohmann::json ReadBack(const std::string& path) {
    std::string script = dir_ / "read.py";
    std::ofstream(script) << kReadSheetScript;
    std::string output = RunCommand(SystemPython() + " " + script + " '" + path + "' 2>&1");
    nlohmann::json sheet = nlohmann::json::parse(output, nullptr, false);
    EXPECT_FALSE(sheet.is_discarded()) << output;
    return sheet;
  }
  // The cells read back; each must be a string in text format.
  static std::vector<CellAt> TextCells(const nlohmann::json& sheet) {
    std::vector<CellAt> cells;
    for (const auto& cell : sheet["cells"]) {
      std::string value = cell[2].is_string() ? std::string(cell[2]) : cell[2].dump();
      cells.emplace_back(cell[0], cell[1], value);
      EXPECT_EQ(cell[3], "s") << value << " is not a string";
      EXPECT_EQ(cell[4], "@") << value << " is not formatted as text";
    }
    return cells;
  }
  TempDir dir_;
  std::string xlsx_ = dir_ / "out.xlsx";
};

}  // namespace kolvex::testing
