/*
 * Renders a report definition as indented plain text: title, page settings and font first, then
 * the bands in stored order with their fields below them, and last the reader's notes.
 * DescribeReport drives the walk and appends to one string; the helpers in the unnamed namespace
 * turn enum values, numbers, fonts and texts into the pieces it joins. Enum values outside the
 * range a name table covers appear as "?", so an odd definition still yields a description. The
 * report is only read, not changed.
 */
#include "lib/ReportDescription.h"

#include <cstdio>
#include <string_view>

#include "model/RepDef.h"

namespace kolvex {
namespace {

const char* UnitName(TQRUnit u) {
  switch (u) {
    case TQRUnit::MM:
      return "millimetres";
    case TQRUnit::Inches:
      return "inches";
    case TQRUnit::Pixels:
      return "pixels";
    case TQRUnit::Characters:
      return "characters";
    case TQRUnit::Native:
      return "native";
  }
  // Reached when the value matches no enumerator, such as a number cast to the enum; falling off
  // the end without a return would be undefined behaviour.
  return "?";
}

const char* PaperName(TQRPaperSize p) {
  switch (p) {
    case TQRPaperSize::Default:
      return "Default";
    case TQRPaperSize::Letter:
      return "Letter";
    case TQRPaperSize::Tabloid:
      return "Tabloid";
    case TQRPaperSize::Legal:
      return "Legal";
    case TQRPaperSize::Executive:
      return "Executive";
    case TQRPaperSize::A3:
      return "A3";
    case TQRPaperSize::A4:
      return "A4";
    case TQRPaperSize::A5:
      return "A5";
    case TQRPaperSize::B4:
      return "B4";
    case TQRPaperSize::B5:
      return "B5";
    case TQRPaperSize::Folio:
      return "Folio";
    case TQRPaperSize::Custom:
      return "Custom";
  }
  return "?";
}

// The table is indexed by the enum's value, so its order must follow the enumerators. It has
// eleven names, which fits a last value, rbChild, of 10; a kind added behind rbChild shows as "?"
// until both the table and the test are extended.
const char* BandKindName(TQRBandType t) {
  static const char* const kNames[] = {
      "title",        "page header", "detail",        "page footer", "summary", "group header",
      "group footer", "sub-detail",  "column header", "overlay",     "child"};
  return t <= rbChild ? kNames[t] : "?";
}

// A text of the definition as the description shows it: backslash, double
// quote and control characters escaped as in C, so that every line of the
// description is one entry whatever the texts hold.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: byte 0xE9 would be -23 there, pass the test for
        // control characters and be escaped. As unsigned it is 233 and goes through unchanged, so
        // the bytes of UTF-8 text stay whole.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          // Room for the backslash, the x, two digits and the closing zero: byte 0x1B becomes
          // \x1B.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out += Escaped(text);
  out += '"';
  return out;
}

// Rounds to two decimals and then drops what carries no information: 12.5 is printed as 12.50 and
// ends as 12.5, while 210 goes from 210.00 over "210." to 210. The loop stops at the decimal
// point, so the zeros of a whole number such as 100 survive.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Color keeps its first printed component in the lowest byte, the reverse of the written order:
// 0xFF8040 comes out as #4080FF. Bits above the lower 24 are masked away, which keeps the text
// within the eight bytes of the buffer.
std::string FontText(const TFont& f) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X", f.Color & 0xFF, (f.Color >> 8) & 0xFF,
                (f.Color >> 16) & 0xFF);
  std::string s = Quoted(f.Name) + " " + std::to_string(f.Size) + " pt " + colour;
  if (f.Style & fsBold) s += " bold";
  if (f.Style & fsItalic) s += " italic";
  if (f.Style & fsUnderline) s += " underline";
  if (f.Style & fsStrikeOut) s += " strike-out";
  return s;
}

std::string SizeText(const TQRSize& s) {
  return "at " + Num(s.Left) + "," + Num(s.Top) + " size " + Num(s.Width) + "x" + Num(s.Height) +
         " mm";
}

// Builds the part peculiar to the field's kind first, then the settings that text fields share.
// The three tables are indexed by enum values and must keep the enumerators' order; the tests
// against qrsPageCount, qrsRoundRect and btQRH keep a higher value from reading past their ends.
std::string FieldText(const TQRPrintable& f) {
  static const char* const kSysData[] = {"time",          "date",         "date-time",
                                         "page number",   "report title", "detail count",
                                         "detail number", "page count"};
  static const char* const kShapes[] = {"rectangle",        "circle",         "vertical line",
                                        "horizontal line",  "top and bottom", "right and left",
                                        "rounded rectangle"};
  static const char* const kBars[] = {"Code 39",
                                      "Code 39 with check",
                                      "EAN-13",
                                      "EAN-8",
                                      "Code 128",
                                      "Interleaved 2 of 5",
                                      "Interleaved 2 of 5 with check",
                                      "POSTNET",
                                      "UPC-A",
                                      "QR code level L",
                                      "QR code level M",
                                      "QR code level Q",
                                      "QR code level H"};
  std::string s;
  switch (f.Kind()) {
    case ControlKind::Label:
      s = "text " + Quoted(static_cast<const TQRLabel&>(f).Caption);
      break;
    case ControlKind::SysData: {
      const auto& d = static_cast<const TQRSysData&>(f);
      s = std::string("system data ") + (d.Data <= qrsPageCount ? kSysData[d.Data] : "?");
      if (!d.Text.empty()) s += " after " + Quoted(d.Text);
      break;
    }
    case ControlKind::Expr:
      s = "constant " + Escaped(static_cast<const TQRExpr&>(f).Expression);
      break;
    case ControlKind::Shape: {
      const auto& sh = static_cast<const TQRShape&>(f);
      s = std::string("shape ") + (sh.Shape <= qrsRoundRect ? kShapes[sh.Shape] : "?") + ", pen " +
          std::to_string(sh.Pen.Width) + " px";
      break;
    }
    case ControlKind::Image: {
      const auto& im = static_cast<const TQRImage&>(f);
      s = "image";
      if (im.Center) s += " centred";
      if (im.Stretch) s += " stretched";
      if (im.AutoSize) s += " auto-size";
      break;
    }
    case ControlKind::BarCode: {
      const auto& b = static_cast<const TBarCode&>(f);
      s = std::string("barcode ") + (b.BarType <= btQRH ? kBars[b.BarType] : "?");
      if (b.AutoWidth) s += ", " + std::to_string(b.CharWidth) + " px per character";
      break;
    }
  }
  // IsText decides whether the cast to TQRCustomLabel is valid, so shared label settings must be
  // read inside this block.
  if (f.IsText()) {
    const auto& l = static_cast<const TQRCustomLabel&>(f);
    static const char* const kAlign[] = {"left", "right", "centre"};
    s += std::string(", ") + kAlign[l.Alignment];
    if (!l.WordWrap) s += ", no wrap";
    if (l.AutoSize) s += ", grows across";
    if (l.AutoStretch) s += ", grows down";
    if (l.Font) s += ", font " + FontText(*l.Font);
    // These free texts include the FORMATO entry that TQRep::InfoItem hands out, so a field's
    // format shows up here.
    for (const auto& a : l.Atributos) s += ", " + Escaped(a);
  }
  return s;
}

}  // namespace

std::string DescribeReport(const TQRep& r, const std::vector<ReadNote>& notes) {
  std::string out;
  out += "Report " + Quoted(r.ReportTitle) + "\n";
  out += std::string("  unit ") + UnitName(r.Units) + ", paper " + PaperName(r.Page.PaperSize()) +
         " " + Num(r.Page.Width()) + " x " + Num(r.Page.Length()) + " mm, margins " +
         Num(r.Page.LeftMargin) + " " + Num(r.Page.TopMargin) + " " + Num(r.Page.RightMargin) +
         " " + Num(r.Page.BottomMargin) + " mm, " + std::to_string(r.Page.Columns()) +
         " column(s)\n";
  out += "  font " + FontText(r.Font) + "\n";
  out += "  printer index " + std::to_string(r.PrinterSettings.PrinterIndex()) + "\n";
  out += "Bands:\n";
  const auto& bands = r.Bands();
  // The bracketed numbers of bands and fields count from 0 and are the same indexes that
  // TQRep::Item and AlmaceneItem take.
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const TQRBand& b = *bands[i];
    out += "  [" + std::to_string(i) + "] " + (b.Name().empty() ? "(no name)" : b.Name()) + "  " +
           BandKindName(b.BandType()) + ", height " + Num(b.Height) + " mm";
    if (b.AlignToBottom) out += ", at the foot";
    if (b.ForceNewPage) out += ", new page";
    if (b.ForceNewColumn) out += ", new column";
    if (b.Font) out += ", font " + FontText(*b.Font);
    // The band type is what makes the casts below valid: a band reporting rbSubDetail must be a
    // TQRSubDetail, and one reporting rbChild a TQRChildBand.
    if (b.BandType() == rbSubDetail) {
      const auto& sd = static_cast<const TQRSubDetail&>(b);
      // A master can be the report itself as well as a band. It is recognised by address and shown
      // as "report"; a null master becomes "none".
      auto nameOf = [&](const TComponent* c) {
        return c == &r ? std::string("report") : c ? c->Name() : std::string("none");
      };
      out += ", master " + nameOf(sd.Master());
      if (sd.HeaderBand()) out += ", header " + sd.HeaderBand()->Name();
      if (sd.FooterBand()) out += ", footer " + sd.FooterBand()->Name();
    } else if (b.BandType() == rbChild) {
      const auto* parent = static_cast<const TQRChildBand&>(b).ParentBand();
      out += ", parent " + (parent ? parent->Name() : std::string("none"));
    }
    out += "\n";
    const auto& controls = b.Controls();
    for (std::size_t j = 0; j < controls.size(); ++j)
      out += "      [" + std::to_string(j) + "] " +
             (controls[j]->Name().empty() ? "(no name)" : controls[j]->Name()) + "  " +
             FieldText(*controls[j]) + ", " + SizeText(controls[j]->Size) + "\n";
  }
  // Without notes the heading is left out too, so the description then ends with the last band or
  // field.
  if (!notes.empty()) {
    out += "Notes:\n";
    for (const ReadNote& n : notes)
      out += "  " + std::to_string(n.line) + ":" + std::to_string(n.column) + "  " +
             NoteName(n.kind) + "  " + Escaped(n.text) + "\n";
  }
  return out;
}

}  // namespace kolvex
