#pragma once
// The order in which the fields of a page and its items are written and read
// back: one order for the saved-report format (.kvx) and for the compact pages
// of the page spool, so that a field added to a page struct is added to both.
//
// Out (writing) takes Number, String, Font, Pen, Picture, Byte, Unsigned,
// Signed and Blob, and Record(tag, put) around each item. In (reading) mirrors
// it, one call for each call of Out, filling values in place so that storage
// is reused: Number, String, Font, Pen, Picture, Color, Flag, Enumeration,
// Byte, Count, Whole, and More (whether a record still holds fields written
// by a later version).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "engine/Page.h"
#include "engine/SavedReportFormat.h"

namespace kolvex::page_fields {

using kvx::ItemTag;

// ---- Writing

template <class Out>
void PutFields(Out& out, const PageRect& r) {
  out.Number(r.X);
  out.Number(r.Y);
  out.Number(r.W);
  out.Number(r.H);
}

template <class Out>
void PutFields(Out& out, const PageFont& font) {
  out.String(font.Family);
  out.Number(font.SizePt);
  out.Byte(font.Style);
}

template <class Out>
void PutFields(Out& out, const PenSpec& pen) {
  out.Byte(static_cast<uint8_t>(pen.Style));
  out.Number(pen.WidthMM);
  out.Unsigned(pen.Color);
}

template <class Out>
void PutFields(Out& out, const TPicture& picture) {
  out.Byte(static_cast<uint8_t>(picture.Format));
  out.Signed(picture.Width);
  out.Signed(picture.Height);
  out.Blob(picture.Bytes);
}

template <class Out>
void PutFields(Out& out, const TextItem& text) {
  PutFields(out, text.Clip);
  out.Number(text.X);
  out.Number(text.Baseline);
  out.Font(text.Font);
  out.Unsigned(text.Color);
  out.String(text.Text);
  out.Byte(static_cast<uint8_t>(text.Deferred));
  out.Byte(static_cast<uint8_t>(text.Align));
}

template <class Out>
void PutFields(Out& out, const LineItem& line) {
  out.Number(line.X1);
  out.Number(line.Y1);
  out.Number(line.X2);
  out.Number(line.Y2);
  out.Pen(line.Pen);
}

template <class Out, class Shape>
void PutShapeFields(Out& out, const Shape& shape) {
  PutFields(out, shape.Rect);
  out.Pen(shape.Pen);
  out.Byte(shape.Filled ? 1 : 0);
  out.Unsigned(shape.Fill);
}

template <class Out>
void PutFields(Out& out, const RectItem& rect) {
  PutShapeFields(out, rect);
}

template <class Out>
void PutFields(Out& out, const EllipseItem& ellipse) {
  PutShapeFields(out, ellipse);
}

template <class Out>
void PutFields(Out& out, const ImageItem& image) {
  PutFields(out, image.Dest);
  PutFields(out, image.Clip);
  out.Picture(image.Picture);
}

template <class Out>
void PutFields(Out& out, const BarsItem& bars) {
  out.Unsigned(bars.Color);
  out.Unsigned(bars.Bars.size());
  for (const PageRect& bar : bars.Bars) PutFields(out, bar);
  // Since 1.1: the grid of modules and the texts.
  const BarsGrid& grid = bars.Grid;
  out.Number(grid.Unit);
  out.Unsigned(static_cast<uint64_t>(std::max(grid.UnitsPerModule, 0)));
  out.Number(grid.Left);
  out.Number(grid.Top);
  out.Unsigned(static_cast<uint64_t>(std::max(grid.Columns, 0)));
  out.Unsigned(static_cast<uint64_t>(std::max(grid.Rows, 0)));
  PutFields(out, grid.Field);
  out.Byte(static_cast<uint8_t>(grid.Align));
  out.Unsigned(bars.Texts.size());
  for (const BarsText& text : bars.Texts) {
    PutFields(out, text.Line);
    out.Number(text.Centre);
  }
}

constexpr ItemTag TagOf(const TextItem&) { return ItemTag::Text; }
constexpr ItemTag TagOf(const LineItem&) { return ItemTag::Line; }
constexpr ItemTag TagOf(const RectItem&) { return ItemTag::Rect; }
constexpr ItemTag TagOf(const EllipseItem&) { return ItemTag::Ellipse; }
constexpr ItemTag TagOf(const ImageItem&) { return ItemTag::Image; }
constexpr ItemTag TagOf(const BarsItem&) { return ItemTag::Bars; }

template <class Out>
void PutFields(Out& out, const Page& page) {
  out.Number(page.WidthMM);
  out.Number(page.LengthMM);
  out.Unsigned(page.Items.size());
  for (const PageItem& item : page.Items) {
    std::visit(
        [&out](const auto& kind) {
          out.Record(TagOf(kind), [&kind](auto& fields) { PutFields(fields, kind); });
        },
        item);
  }
}

// ---- Reading, in the same order

// The smallest bar: four one-byte number indexes.
inline constexpr std::size_t kMinBarBytes = 4;
// The smallest text of a barcode: nine one-byte indexes and fields, two
// enumeration bytes and its centre.
inline constexpr std::size_t kMinBarTextBytes = 12;

template <class In>
void GetFields(In& in, PageRect& r) {
  r.X = in.Number();
  r.Y = in.Number();
  r.W = in.Number();
  r.H = in.Number();
}

template <class In>
void GetFields(In& in, PageFont& font) {
  in.String(font.Family);
  font.SizePt = in.Number();
  font.Style = in.Byte();
}

template <class In>
void GetFields(In& in, PenSpec& pen) {
  pen.Style = in.Enumeration(psInsideFrame);
  pen.WidthMM = in.Number();
  pen.Color = in.Color();
}

template <class In>
void GetFields(In& in, TextItem& text) {
  GetFields(in, text.Clip);
  text.X = in.Number();
  text.Baseline = in.Number();
  in.Font(text.Font);
  text.Color = in.Color();
  in.String(text.Text);
  text.Deferred = in.Enumeration(DeferredValue::PageCount);
  text.Align = in.Enumeration(taCenter);
}

template <class In>
void GetFields(In& in, LineItem& line) {
  line.X1 = in.Number();
  line.Y1 = in.Number();
  line.X2 = in.Number();
  line.Y2 = in.Number();
  in.Pen(line.Pen);
}

template <class In, class Shape>
void GetShapeFields(In& in, Shape& shape) {
  GetFields(in, shape.Rect);
  in.Pen(shape.Pen);
  shape.Filled = in.Flag();
  shape.Fill = in.Color();
}

template <class In>
void GetFields(In& in, RectItem& rect) {
  GetShapeFields(in, rect);
}

template <class In>
void GetFields(In& in, EllipseItem& ellipse) {
  GetShapeFields(in, ellipse);
}

template <class In>
void GetFields(In& in, ImageItem& image) {
  GetFields(in, image.Dest);
  GetFields(in, image.Clip);
  in.Picture(image.Picture);
}

template <class In>
void GetFields(In& in, BarsItem& bars) {
  bars.Color = in.Color();
  bars.Bars.resize(in.Count(kMinBarBytes));
  for (PageRect& bar : bars.Bars) GetFields(in, bar);
  bars.Grid = BarsGrid{};
  bars.Texts.clear();
  if (!in.More()) return;  // written before barcodes had grids and texts
  BarsGrid& grid = bars.Grid;
  grid.Unit = in.Number();
  grid.UnitsPerModule = in.Whole();
  grid.Left = in.Number();
  grid.Top = in.Number();
  grid.Columns = in.Whole();
  grid.Rows = in.Whole();
  GetFields(in, grid.Field);
  grid.Align = in.Enumeration(taCenter);
  bars.Texts.resize(in.Count(kMinBarTextBytes));
  for (BarsText& text : bars.Texts) {
    GetFields(in, text.Line);
    text.Centre = in.Number();
  }
}

// The item of that tag, made the kind the tag names unless it is already, and
// read; false for a tag of a later version, leaving the item as it was.
template <class In>
bool GetItem(In& in, uint64_t tag, PageItem& item) {
  auto read = [&in, &item]<class Kind>(std::type_identity<Kind>) {
    if (!std::holds_alternative<Kind>(item)) item.template emplace<Kind>();
    GetFields(in, std::get<Kind>(item));
    return true;
  };
  switch (tag) {
    case static_cast<uint64_t>(ItemTag::Text):
      return read(std::type_identity<TextItem>{});
    case static_cast<uint64_t>(ItemTag::Line):
      return read(std::type_identity<LineItem>{});
    case static_cast<uint64_t>(ItemTag::Rect):
      return read(std::type_identity<RectItem>{});
    case static_cast<uint64_t>(ItemTag::Ellipse):
      return read(std::type_identity<EllipseItem>{});
    case static_cast<uint64_t>(ItemTag::Image):
      return read(std::type_identity<ImageItem>{});
    case static_cast<uint64_t>(ItemTag::Bars):
      return read(std::type_identity<BarsItem>{});
    default:
      return false;
  }
}

}  // namespace kolvex::page_fields
