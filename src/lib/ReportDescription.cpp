/*
 * Builds a plain-text listing of a report definition already in memory: a heading with the page,
 * font and printer, then the bands in order with their fields, then the reader's notes.
 * DescribeReport walks the report and joins the pieces; the helpers above it each turn one value
 * into Spanish words in plain ASCII and keep no state between calls. The report is only read,
 * never changed. CheckReport also asks for the listing after a reading that stopped at an error,
 * so a report with few bands or none must still be described.
 */
#include "lib/ReportDescription.h"

#include <cstdio>
#include <string_view>

#include "engine/EscapedText.h"
#include "model/RepDef.h"

namespace kolvex {
namespace {

// A band or field the definition gave no name.
constexpr const char* kNoName = "(sin nombre)";

// There is no default case, so a compiler that checks switches can point out a unit added to the
// enum; a value outside it falls through to "?".
const char* UnitName(TQRUnit u) {
  switch (u) {
    case TQRUnit::MM:
      return "milimetros";
    case TQRUnit::Inches:
      return "pulgadas";
    case TQRUnit::Pixels:
      return "puntos";
    case TQRUnit::Characters:
      return "caracteres";
    case TQRUnit::Native:
      return "estandar";
  }
  return "?";
}

// The type's value indexes the table, so the names must stay in the order of TQRBandType. A type
// added after rbChild shows as "?" until the table and the bound both grow; one inserted earlier
// shifts every later name.
const char* BandKindName(TQRBandType t) {
  static const char* const kNames[] = {"titulo",
                                       "encabezado de pagina",
                                       "detalle",
                                       "pie de pagina",
                                       "resumen",
                                       "encabezado de grupo",
                                       "pie de grupo",
                                       "subdetalle",
                                       "encabezado de columna",
                                       "superpuesta",
                                       "hija"};
  return t <= rbChild ? kNames[t] : "?";
}

// The outer quotes are added after escaping, so Escaped never sees them.
std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out += Escaped(text);
  out += '"';
  return out;
}

// Two decimals at most, without idle zeros: 210 goes "210.00", "210.", "210", and 12.5 goes
// "12.50", "12.5". The fixed decimals matter: the zeros of 100 itself are kept because the
// stripping stops at the point.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The colour holds red in its low byte, so 0x0000FF prints as #FF0000. Each part is masked to two
// digits, which with "#" and the terminator fill the eight chars exactly.
std::string FontText(const TFont& f) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X", f.Color & 0xFF, (f.Color >> 8) & 0xFF,
                (f.Color >> 16) & 0xFF);
  std::string s = Quoted(f.Name) + " " + std::to_string(f.Size) + " pt " + colour;
  // Style is a set of bits, so several of these words can follow one another.
  if (f.Style & fsBold) s += " negrita";
  if (f.Style & fsItalic) s += " italica";
  if (f.Style & fsUnderline) s += " subrayado";
  if (f.Style & fsStrikeOut) s += " tachado";
  return s;
}

// Left and top, then width by height, as in "en 10,5 tamano 50x4.5 mm"; millimetres whatever unit
// the heading names.
std::string SizeText(const TQRSize& s) {
  return "en " + Num(s.Left) + "," + Num(s.Top) + " tamano " + Num(s.Width) + "x" + Num(s.Height) +
         " mm";
}

// Kind() picks the class each static_cast goes to, and nothing checks the cast: a control must
// report the kind of its real class. The three tables follow the order of their enums.
std::string FieldText(const TQRPrintable& f) {
  static const char* const kSysData[] = {"hora",
                                         "fecha",
                                         "fecha y hora",
                                         "numero de pagina",
                                         "titulo del reporte",
                                         "total de detalles",
                                         "numero de detalle",
                                         "total de paginas"};
  static const char* const kShapes[] = {"rectangulo",           "circulo",
                                        "linea vertical",       "linea horizontal",
                                        "arriba y abajo",       "derecha e izquierda",
                                        "rectangulo redondeado"};
  static const char* const kBars[] = {"Code 39",
                                      "Code 39 con digito de control",
                                      "EAN-13",
                                      "EAN-8",
                                      "Code 128",
                                      "Interleaved 2 of 5",
                                      "Interleaved 2 of 5 con digito de control",
                                      "POSTNET",
                                      "UPC-A",
                                      "QR nivel L",
                                      "QR nivel M",
                                      "QR nivel Q",
                                      "QR nivel H"};
  std::string s;
  switch (f.Kind()) {
    case ControlKind::Label:
      s = "texto " + Quoted(static_cast<const TQRLabel&>(f).Caption);
      break;
    case ControlKind::SysData: {
      const auto& d = static_cast<const TQRSysData&>(f);
      // The bound keeps a value past the last enumerator from reading beyond the table; shapes and
      // bar codes do the same.
      s = std::string("dato del sistema ") + (d.Data <= qrsPageCount ? kSysData[d.Data] : "?");
      if (!d.Text.empty()) s += " tras " + Quoted(d.Text);
      break;
    }
    case ControlKind::Expr:
      // Escaped but not quoted, unlike a label's caption.
      s = "constante " + Escaped(static_cast<const TQRExpr&>(f).Expression);
      break;
    case ControlKind::Shape: {
      const auto& sh = static_cast<const TQRShape&>(f);
      s = std::string("figura ") + (sh.Shape <= qrsRoundRect ? kShapes[sh.Shape] : "?") +
          ", pluma " + std::to_string(sh.Pen.Width) + " px";
      break;
    }
    case ControlKind::Image: {
      const auto& im = static_cast<const TQRImage&>(f);
      s = "imagen";
      if (im.Center) s += " centrada";
      if (im.Stretch) s += " estirada";
      if (im.AutoSize) s += " tamano automatico";
      break;
    }
    case ControlKind::BarCode: {
      const auto& b = static_cast<const TBarCode&>(f);
      s = std::string("codigo de barras ") + (b.BarType <= btQRH ? kBars[b.BarType] : "?");
      if (b.AutoWidth) s += ", " + std::to_string(b.CharWidth) + " px por caracter";
      break;
    }
  }
  // Shared by the text kinds, after their own words: IsText() must be true only for classes
  // derived from TQRCustomLabel.
  if (f.IsText()) {
    const auto& l = static_cast<const TQRCustomLabel&>(f);
    static const char* const kAlign[] = {"izquierda", "derecha", "centro"};
    s += std::string(", ") + kAlign[l.Alignment];
    if (!l.WordWrap) s += ", sin ajuste de linea";
    if (l.AutoSize) s += ", crece a lo ancho";
    if (l.AutoStretch) s += ", crece hacia abajo";
    if (l.Font) s += ", fuente " + FontText(*l.Font);
    for (const auto& a : l.Atributos) s += ", " + Escaped(a);
  }
  return s;
}

}  // namespace

std::string DescribeReport(const TQRep& r, const std::vector<ReadNote>& notes) {
  std::string out;
  out += "Reporte " + Quoted(r.ReportTitle) + "\n";
  // The four margins carry no labels; they read left, top, right, bottom.
  out += std::string("  unidad ") + UnitName(r.Units) + ", papel " + PaperName(r.Page.PaperSize()) +
         " " + Num(r.Page.Width()) + " x " + Num(r.Page.Length()) + " mm, margenes " +
         Num(r.Page.LeftMargin) + " " + Num(r.Page.TopMargin) + " " + Num(r.Page.RightMargin) +
         " " + Num(r.Page.BottomMargin) + " mm, " + std::to_string(r.Page.Columns()) +
         " columna(s)\n";
  out += "  fuente " + FontText(r.Font) + "\n";
  // For -1 the print uses the system's default printer.
  out += "  impresora numero " + std::to_string(r.PrinterSettings.PrinterIndex()) + "\n";
  out += "Bandas:\n";
  const auto& bands = r.Bands();
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const TQRBand& b = *bands[i];
    out += "  [" + std::to_string(i) + "] " + (b.Name().empty() ? kNoName : b.Name()) + "  " +
           BandKindName(b.BandType()) + ", alto " + Num(b.Height) + " mm";
    if (b.AlignToBottom) out += ", al pie";
    if (b.ForceNewPage) out += ", pagina nueva";
    if (b.ForceNewColumn) out += ", columna nueva";
    if (b.Font) out += ", fuente " + FontText(*b.Font);
    if (b.BandType() == rbSubDetail) {
      const auto& sd = static_cast<const TQRSubDetail&>(b);
      // A master may be the report itself, which is recognised by its address before any name is
      // asked for; a null master reads "(ninguna)".
      auto nameOf = [&](const TComponent* c) {
        return c == &r ? std::string("(reporte)") : c ? c->Name() : std::string("(ninguna)");
      };
      out += ", maestra " + nameOf(sd.Master());
      // Header and footer are optional and are left out when null, whereas a missing master or
      // parent is spelled out.
      if (sd.HeaderBand()) out += ", encabezado " + sd.HeaderBand()->Name();
      if (sd.FooterBand()) out += ", pie " + sd.FooterBand()->Name();
    } else if (b.BandType() == rbChild) {
      const auto* parent = static_cast<const TQRChildBand&>(b).ParentBand();
      out += ", padre " + (parent ? parent->Name() : std::string("(ninguna)"));
    }
    out += "\n";
    const auto& controls = b.Controls();
    for (std::size_t j = 0; j < controls.size(); ++j)
      out += "      [" + std::to_string(j) + "] " +
             (controls[j]->Name().empty() ? kNoName : controls[j]->Name()) + "  " +
             FieldText(*controls[j]) + ", " + SizeText(controls[j]->Size) + "\n";
  }
  // Every note is listed, including the kinds that WarnNotes passes over; without notes the
  // heading is left out too.
  if (!notes.empty()) {
    out += "Notas:\n";
    for (const ReadNote& n : notes)
      out += "  " + std::to_string(n.line) + ":" + std::to_string(n.column) + "  " +
             NoteName(n.kind) + "  " + Escaped(n.text) + "\n";
  }
  return out;
}

}  // namespace kolvex
