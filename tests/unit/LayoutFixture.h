#pragma once
// A fixed-pitch text metrics and helpers to read laid-out pages.
#include <algorithm>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ReportFixture.h"
#include "engine/Layout.h"
#include "engine/TextMetrics.h"

namespace kolvex::testing {

// Every character (code point) 2 mm wide; lines 5 mm apart, ascent 4 mm.
// Glyphs ink their cell less 0.2 mm each side, from 3 mm above the baseline
// down to it; "gjpqy" 1 mm below it, anything not ASCII (an accented
// capital) accentTop above; spaces nothing. With overhangs,
// an italic-like "f" passes its advance by 0.5 mm, "j" reaches 0.3 mm left of
// its origin.
class FixedPitchMetrics : public TextMetrics {
 public:
  static constexpr double kCharWidth = 2, kLineHeight = 5, kAscent = 4, kDescent = 1;
  static constexpr double kBearing = 0.2, kCapHeight = 3, kAccentTop = 4.5;
  static constexpr double kOverhangF = 0.5, kOverhangJ = 0.3;
  FontMetrics Metrics(const PageFont&) override {
    return {kAscent,
            kDescent,
            kLineHeight,
            accentTop,
            kDescent,
            overhangs ? kOverhangJ : 0,
            overhangs ? kOverhangF : 0};
  }
  double Width(const PageFont&, std::string_view utf8) override {
    ++widthCalls;
    double n = 0;
    for (char c : utf8)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n * kCharWidth;
  }
  PageRect Ink(const PageFont&, std::string_view utf8) override {
    ++inkCalls;
    double pen = 0, left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      if ((c & 0xC0) == 0x80) continue;
      if (c != ' ' && c != '\t') {
        left = std::min(left, pen + (overhangs && c == 'j' ? -kOverhangJ : kBearing));
        right = std::max(
            right, pen + (overhangs && c == 'f' ? kCharWidth + kOverhangF : kCharWidth - kBearing));
        top = std::min(top, c >= 0x80 ? -accentTop : -kCapHeight);
        bottom = std::max(
            bottom, std::string_view("gjpqy").find(static_cast<char>(c)) != std::string_view::npos
                        ? kDescent
                        : 0.0);
      }
      pen += kCharWidth;
    }
    if (left > right) return {};
    return {left, top, right - left, bottom - top};
  }
  double accentTop = kAscent;  // kAccentTop: accents past the ascent
  bool overhangs = true;
  long widthCalls = 0, inkCalls = 0;
};

inline std::vector<const TextItem*> TextsOf(const Page& page) {
  std::vector<const TextItem*> texts;
  for (const PageItem& item : page.Items)
    if (auto* text = std::get_if<TextItem>(&item)) texts.push_back(text);
  return texts;
}

// The first text item showing exactly text, or null.
inline const TextItem* FindText(const Page& page, std::string_view text) {
  for (const TextItem* item : TextsOf(page))
    if (item->Text == text) return item;
  return nullptr;
}

// Texts of a page in the order they were laid.
inline std::vector<std::string> TextLines(const Page& page) {
  std::vector<std::string> lines;
  for (const TextItem* item : TextsOf(page)) lines.push_back(item->Text);
  return lines;
}

// A report on custom paper, in millimetres, run and laid out in a test.
class LaidReport {
 public:
  LaidReport(double width, double length) {
    report.InicieDatos();
    report.Page.SetPaperSize(TQRPaperSize::Custom);
    report.Page.SetWidth(width);
    report.Page.SetLength(length);
    report.Page.LeftMargin = report.Page.TopMargin = 0;
    report.Page.RightMargin = report.Page.BottomMargin = 0;
  }

  // A band of the given height with one text field filling its first line.
  TQRBand& Band(TQRBandType type, const std::string& name, double height) {
    TQRBand& band = AddBand(report, type, name);
    band.Height = height;
    return band;
  }
  TQRLabel& Text(TQRBand& band, const std::string& caption, double left = 0, double top = 0,
                 double width = 40, double height = 5) {
    TQRLabel& label = AddField<TQRLabel>(report, band);
    label.Caption = caption;
    label.Size = TQRSize{left, top, width, height};
    return label;
  }
  TQRSysData& SysData(TQRBand& band, TQRSysDataType data, const std::string& text = "") {
    TQRSysData& field = AddField<TQRSysData>(report, band);
    field.Data = data;
    field.Text = text;
    field.Size = TQRSize{0, 0, 40, 5};
    return field;
  }
  void Records(int band, int count, const std::string& prefix = "R") {
    for (int i = 1; i <= count; ++i) {
      report.AlmaceneItem(band, 0, (prefix + std::to_string(i)).c_str());
      report.NuevoRegistro();
    }
  }

  std::vector<Page>& Run() {
    report.InstaleEventos();
    report.NuevoRegistro();
    report.DetalleActual = report.SigBandaDetalle(-1);
    pages.clear();
    Layout layout(report, metrics, [this](Page&& page) { pages.push_back(std::move(page)); });
    layout.SetClock([] { return std::time_t{0}; });
    RunReport(report, layout);
    totals = layout.Totals();
    return pages;
  }

  TQRep report;
  FixedPitchMetrics metrics;
  std::vector<Page> pages;
  DocumentTotals totals;
};

}  // namespace kolvex::testing
