/*
 * Converts tokens into numbers, words, fonts, colours, units and paper sizes for the statement
 * readers. The readers share one pattern: look at the current token, convert it if it fits, and
 * only then call SigToken, so that a token that does not fit stays for whoever reads next. Numbers
 * pass two gates, a loose EsNumero that decides whether a value is present and a strict conversion
 * that ends reading when it is malformed. Words are looked up in the constant tables.
 */
#include "parser/ValueReaders.h"

#include <charconv>
#include <system_error>

#include "parser/KeywordTable.h"

namespace kolvex {
namespace {

// Held as 0x00BBGGRR, red in the lowest byte.
constexpr Keyword<TColor> kColors[] = {
    {"NEGRO", 0x000000}, {"VERDE", 0x008000},  {"ROJO", 0x0000FF},
    {"AZUL", 0xFF0000},  {"BLANCO", 0xFFFFFF}, {"AMARILLO", 0x00FFFF},
    {"GRIS", 0x808080},  {"MARRON", 0x000080}, {"PURPURA", 0x800080},
};

// The values are bits that LeaEstilos combines, so each must keep a bit of its own.
constexpr Keyword<TFontStyle> kStyles[] = {
    {"NEGRITA", fsBold},
    {"ITALICA", fsItalic},
    {"SUBRAYADO", fsUnderline},
    {"MARCADO", fsStrikeOut},
};

constexpr Keyword<TQRUnit> kUnits[] = {
    {"MILIMETROS", TQRUnit::MM},         {"PULGADAS", TQRUnit::Inches}, {"PUNTOS", TQRUnit::Pixels},
    {"CARACTERES", TQRUnit::Characters}, {"ESTANDAR", TQRUnit::Native},
};

constexpr Keyword<TQRPaperSize> kPapers[] = {
    {"DEFAULT", TQRPaperSize::Default},
    {"CARTA", TQRPaperSize::Letter},
    {"TABLOIDE", TQRPaperSize::Tabloid},
    {"LEGAL", TQRPaperSize::Legal},
    {"EJECUTIVO", TQRPaperSize::Executive},
    {"A3", TQRPaperSize::A3},
    {"A4", TQRPaperSize::A4},
    {"A5", TQRPaperSize::A5},
    {"B4", TQRPaperSize::B4},
    {"B5", TQRPaperSize::B5},
    {"FOLIO", TQRPaperSize::Folio},
};

}  // namespace

// A loose test of characters, not of form: "1.2.3" and "." pass and are left to the conversion to
// reject. A sign does not pass, so -5 counts as an absent value.
bool EsNumero(std::string_view text) {
  for (char c : text)
    if ((c < '0' || c > '9') && c != '.') return false;
  return true;
}

// The end has to be tested apart, since its empty token would pass the test on text.
bool EsNumero(const ReaderState& state) { return !state.AtEnd() && EsNumero(state.Token()); }

double ConviertaNumero(ReaderState& state) {
  const std::string& t = state.Token();
  double value = 0;
  const char* end = t.data() + t.size();
  // from_chars ignores the locale, so the decimal mark is a full stop on every system; the fixed
  // format takes no exponent. On "1.2.3" it stops at the second full stop, and ptr != end then
  // turns the partial result into an error.
  auto [ptr, ec] = std::from_chars(t.data(), end, value, std::chars_format::fixed);
  if (t.empty() || ec != std::errc() || ptr != end)
    state.Fail(ReadNote::ConversionError, "ERROR: '" + t + "' no es un numero valido");
  return value;
}

int32_t ConviertaEntero(ReaderState& state) {
  const std::string& t = state.Token();
  int32_t value = 0;
  const char* end = t.data() + t.size();
  // Stops at a full stop, so "12.5" fails although EsNumero accepts it; 3000000000 fails as out of
  // range for 32 bits.
  auto [ptr, ec] = std::from_chars(t.data(), end, value);
  if (t.empty() || ec != std::errc() || ptr != end)
    state.Fail(ReadNote::ConversionError, "ERROR: '" + t + "' no es un numero entero valido");
  return value;
}

double LeaNumero(ReaderState& state) {
  state.SigToken();
  if (!EsNumero(state)) return 0;
  const double value = ConviertaNumero(state);
  state.SigToken();
  return value;
}

int32_t LeaEntero(ReaderState& state, int32_t defaultValue) {
  state.SigToken();
  // Returns without another SigToken, which leaves the token that is not a number to the next
  // reader.
  if (!EsNumero(state)) return defaultValue;
  const int32_t value = ConviertaEntero(state);
  state.SigToken();
  return value;
}

std::string LeaTexto(ReaderState& state) {
  std::string text = state.SigToken();
  state.SigToken();
  return text;
}

TFont LeaFuente(ReaderState& state) {
  TFont font;
  font.Name = state.SigToken().substr(0, kMaxFontName);
  // Size, colour and styles may each be missing, but their order is fixed. With ROJO right after
  // the name, the size becomes 8 and ROJO is left for LeaColor. With NEGRITA before ROJO, the
  // colour is black and ROJO is left unread.
  font.Size = LeaEntero(state, 8);
  font.Color = LeaColor(state);
  font.Style = LeaEstilos(state);
  return font;
}

TColor LeaColor(ReaderState& state) { return TomePalabraClave(state, kColors, clBlack); }

uint8_t LeaEstilos(ReaderState& state) {
  uint8_t styles = 0;
  // Takes style words in any order until another token comes; a repeated word sets the same bit
  // again. NEGRITA SUBRAYADO gives fsBold | fsUnderline.
  while (const TFontStyle* style = BusquePalabraClave(kStyles, state.Token())) {
    styles |= *style;
    state.SigToken();
  }
  return styles;
}

void LeaBanderas(ReaderState& state, std::string_view first, bool& firstFlag,
                 std::string_view second, bool& secondFlag) {
  state.SigToken();
  // Two rounds at most, and a repeated keyword uses up one: after the first keyword written twice,
  // the second is no longer read here.
  for (int i = 0; i < 2; ++i) {
    if (state.Is(first)) {
      firstFlag = true;
    } else if (state.Is(second)) {
      secondFlag = true;
    } else {
      return;
    }
    state.SigToken();
  }
}

int LeaMargenes(ReaderState& state, std::array<double, 4>& slots) {
  state.SigToken();
  int filled = 0;
  // The count is tested first, so slots is never overrun and a fifth number stays current for the
  // caller.
  while (filled < 4 && EsNumero(state)) {
    slots[filled++] = ConviertaNumero(state);
    state.SigToken();
  }
  return filled;
}

TQRUnit LeaMedida(ReaderState& state) {
  const TQRUnit* unit = BusquePalabraClave(kUnits, state.SigToken());
  const TQRUnit result = unit ? *unit : TQRUnit::Inches;
  // Noted before the word is consumed, while it is still the current token. An unknown word is
  // then passed over just like a known one.
  if (!unit) NoteUnknownWord(state, "MEDIDA", PalabraClaveDe(kUnits, result));
  state.SigToken();
  return result;
}

// A number is in no table entry either, so it also gives Custom, which LeaPapel relies on for
// sizes written as figures.
TQRPaperSize CodigoPapel(std::string_view token) {
  const TQRPaperSize* size = BusquePalabraClave(kPapers, token);
  return size ? *size : TQRPaperSize::Custom;
}

// Takes either a paper word or one or two numbers, never both. CARTA gives Letter with no
// measures, and a number after it is left unread; 100 200 gives Custom with Width 100 and Length
// 200, still in the report's units.
Papel LeaPapel(ReaderState& state) {
  Papel paper;
  paper.Size = CodigoPapel(state.SigToken());
  if (!EsNumero(state)) {
    if (!BusquePalabraClave(kPapers, state.Token()))
      NoteUnknownWord(state, "PAPEL", "un tamano propio, la pagina conserva su ancho y largo");
    state.SigToken();
    return paper;
  }
  paper.Width = ConviertaNumero(state);
  state.SigToken();
  if (EsNumero(state)) {
    paper.Length = ConviertaNumero(state);
    state.SigToken();
  }
  return paper;
}

}  // namespace kolvex
