/*
 * Builds shape, barcode and image fields and applies their attributes. One loop serves the three
 * kinds: the created field is cast to each class, and the pointer that is not null decides whether
 * an attribute applies. Attributes of another kind are still consumed, whole or token by token, so
 * that reading reaches the next field, band or end of input.
 */
#include "parser/GraphicFields.h"

#include "model/RepDef.h"
#include "parser/FieldStatements.h"
#include "parser/KeywordTable.h"
#include "parser/ValueReaders.h"

namespace kolvex {
namespace {

constexpr Keyword<TQRShapeType> kShapes[] = {
    {"RECTANGULO", qrsRectangle},      {"CIRCULO", qrsCircle},
    {"LINEAVER", qrsVertLine},         {"LINEAHOR", qrsHorLine},
    {"HORIZONTALES", qrsTopAndBottom}, {"VERTICALES", qrsRightAndLeft},
};

// The QR keywords are an extension: QR is level M, the others name the level.
constexpr Keyword<TBarType> kBarTypes[] = {
    {"CODIGO39", btCode39},   {"CODIGO39C", btCode39wCheck},
    {"EAN13", btEAN13},       {"EAN8", btEAN8},
    {"CODIGO128", btCode128}, {"ITF", btITF},
    {"ITFC", btITFwCheck},    {"POSTNET", btPostnet},
    {"UPCA", btUPCA},         {"QR", btQRM},
    {"QRL", btQRL},           {"QRM", btQRM},
    {"QRQ", btQRQ},           {"QRH", btQRH},
};

constexpr Keyword<TPenStyle> kPenStyles[] = {
    {"SOLIDO", psSolid},
    {"RAYAS", psDash},
    {"PUNTOS", psDot},
    {"RAYASPUNTO", psDashDot},
    {"RAYASPUNTOS", psDashDotDot},
    {"TRANSPARENTE", psClear},
    {"MARCO", psInsideFrame},
};

// One token after TIPO, whatever it is; a keyword of the table sets the kind,
// and noteKind, when given, sees it while it is the current token. Any other
// word leaves the kind as it was, and is noted.
template <class Value, std::size_t N>
void LeaTipo(ReaderState& state, const Keyword<Value> (&table)[N], Value& kind,
             void (*noteKind)(ReaderState&, Value) = nullptr) {
  if (const Value* found = BusquePalabraClave(table, state.SigToken())) {
    kind = *found;
    // Called before the token is consumed, because the note takes its text and place from the
    // current token.
    if (noteKind) noteKind(state, *found);
  } else {
    // After TIPO CIRCULO, a later TIPO ROMBO keeps the circle and is noted as "TIPO ROMBO, se usa
    // CIRCULO". When two keywords share a value the first row is named: QR, not QRM.
    NoteUnknownWord(state, "TIPO", PalabraClaveDe(table, kind));
  }
  state.SigToken();
}

void NoteQrCode(ReaderState& state, TBarType type) {
  if (IsQrCode(type)) state.Note(ReadNote::Extension, "TIPO " + state.Token() + ": codigo QR");
}

TQRPrintable& CreateGraphicField(TQRep& report, TQRBand& band, const NombreLeido& name,
                                 ControlKind kind, ReaderState& state) {
  switch (kind) {
    case ControlKind::BarCode:
      return CreeCampo<TBarCode>(report, band, name, state);
    case ControlKind::Image:
      return CreeCampo<TQRImage>(report, band, name, state);
    default:
      return CreeCampo<TQRShape>(report, band, name, state);
  }
}

// An image option that takes no value; other kinds skip it.
void SetImageOption(TQRImage* image, bool TQRImage::*option, ReaderState& state) {
  if (!image) {
    SalteAtributoCampo(state);
    return;
  }
  // The member pointer picks the flag to set; a flag is only ever turned on here.
  image->*option = true;
  state.SigToken();
}

}  // namespace

void LeaTipoFigura(ReaderState& state, TQRShape& shape) { LeaTipo(state, kShapes, shape.Shape); }

void LeaTipoBarras(ReaderState& state, TBarCode& barcode) {
  LeaTipo(state, kBarTypes, barcode.BarType, NoteQrCode);
}

TPenStyle LeaEstiloPluma(ReaderState& state) {
  return TomePalabraClave(state, kPenStyles, psSolid);
}

TPen LeaPluma(ReaderState& state) {
  TPen pen;
  state.SigToken();
  // PLUMA 2 gives a solid pen of width 2, because the 2 matches no style and stays current for the
  // number test. The number is converted while it is current and consumed afterwards, so that
  // LeaColor starts on the token behind it.
  pen.Style = LeaEstiloPluma(state);
  if (EsNumero(state)) {
    pen.Width = ConviertaEntero(state);
    state.SigToken();
  }
  pen.Color = LeaColor(state);
  return pen;
}

void LeaCampoGrafico(TQRep& report, TQRBand& band, const NombreLeido& name, ControlKind kind,
                     ReaderState& state) {
  TQRPrintable& field = CreateGraphicField(report, band, name, kind, state);
  auto* shape = dynamic_cast<TQRShape*>(&field);
  auto* barcode = dynamic_cast<TBarCode*>(&field);
  auto* image = dynamic_cast<TQRImage*>(&field);

  while (!FinCampo(state)) {
    if (LeaAtributoPosicion(report, field, state)) continue;
    if (state.Is("TIPO")) {
      if (shape) {
        LeaTipoFigura(state, *shape);
      } else if (barcode) {
        LeaTipoBarras(state, *barcode);
      } else {
        // An image has no kind to set, but the word after TIPO is consumed with it, so a word such
        // as ALTO there is not taken for an attribute.
        state.SigToken();
        if (!state.AtEnd()) state.Note(ReadNote::SkippedToken, "TIPO " + state.Token());
        state.SigToken();
      }
    } else if (state.Is("PLUMA")) {
      // Other kinds drop just the word PLUMA; its style, width and colour then reach the loop as
      // tokens of their own.
      if (shape)
        shape->Pen = LeaPluma(state);
      else
        SalteAtributoCampo(state);
    } else if (state.Is("AUTOANCHO")) {
      // Read before the kind is tested, so that a shape or an image also consumes the value and
      // ignores it.
      const int32_t charWidth = LeaEntero(state, 7);
      if (barcode) {
        barcode->AutoWidth = true;
        barcode->CharWidth = charWidth;
      }
    } else if (state.Is("CENTRADO")) {
      SetImageOption(image, &TQRImage::Center, state);
    } else if (state.Is("AUTOAJUSTE")) {
      SetImageOption(image, &TQRImage::Stretch, state);
    } else if (state.Is("AUTODIMENSION")) {
      SetImageOption(image, &TQRImage::AutoSize, state);
    } else {
      SalteAtributoCampo(state);
    }
  }
}

}  // namespace kolvex
