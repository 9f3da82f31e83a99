/*
 * Turns one band into page items: the loop gives each field a rectangle on the page and hands it
 * to the text, shape, image or barcode code, which appends to out. Growing text raises the band's
 * height along the way, so the check for fields reaching below the band waits for a second loop,
 * when that height is final. A null warnings pointer marks a measuring pass, which still appends
 * items to out but reports nothing.
 */
#include "engine/LayoutBand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/LayoutBarcode.h"
#include "engine/LayoutChecks.h"
#include "engine/LayoutGraphics.h"
#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

// Lengths that do not convert to a finite number (a definition may spell
// "inf") count as zero rather than poisoning every position after them.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// A negative width or height becomes 0, while a negative Left or Top is kept and places the field
// before the band's origin.
PageRect FieldRect(const TQRPrintable& field, double originX, double originY) {
  return PageRect{originX + Finite(field.Size.Left), originY + Finite(field.Size.Top),
                  std::max(0.0, Finite(field.Size.Width)),
                  std::max(0.0, Finite(field.Size.Height))};
}

// "a 203 ppp (pide 14.1 mm de ancho)"
std::string TooSmallDetail(const TBarCode& barcode, const BarcodeFit& fit,
                           const OutputDots& output) {
  // Rounded up, not to nearest: 14.02 mm becomes 14.1, since a printed 14.0 would name a size that
  // is still too small.
  char needed[32];
  std::snprintf(needed, sizeof needed, "%.1f", std::ceil(fit.NeededMM * 10) / 10);
  return "a " + std::to_string(static_cast<int>(std::lround(output.Dpi))) + " ppp (pide " + needed +
         (IsQrCode(barcode.BarType) ? " mm de lado)" : " mm de ancho)");
}

}  // namespace

double BandLayout::Lay(const TQRBand& band, const TFont& reportFont, const PrintingContext& context,
                       double originX, double originY, double maxHeight, std::vector<PageItem>& out,
                       LayoutWarnings* warnings) {
  const TFont& bandFont = band.Font ? *band.Font : reportFont;
  const double own = std::max(0.0, Finite(band.Height));
  double height = own;
  for (const TQRPrintable* field : band.Controls()) {
    const PageRect rect = FieldRect(*field, originX, originY);
    double right = rect.X + rect.W;  // as laid: some fields take the width of their value
    switch (field->Kind()) {
      case ControlKind::Label:
      case ControlKind::SysData:
      case ControlKind::Expr: {
        const auto& label = static_cast<const TQRCustomLabel&>(*field);
        DeferredValue deferred = DeferredValue::None;
        // The view may rest on scratch_, which the next text field reuses, so text has to be used
        // up within this case.
        const std::string_view text = TextAtPrinting(label, context, scratch_, deferred);
        // Measured from the band's top, like maxHeight: with 100 mm allowed and a field starting
        // at 30, its text may take 70.
        const double top = rect.Y - originY;
        const PageRect laid = text_.Lay(label, label.Font ? *label.Font : bandFont, text, deferred,
                                        rect, std::max(0.0, maxHeight - top), out);
        if (warnings && text_.Cut()) warnings->TextCut(label, text, context.PageNumber);
        if (warnings && text_.Unnamed() != std::string_view::npos) {
          // The character's description is built just for the first such mistake of a label; later
          // ones pass an empty string.
          const bool first = warnings->FirstOf(label, FieldMistake::kCharacter);
          warnings->Mistake(label, FieldMistake::kCharacter, text, context.PageNumber,
                            first ? CharacterForWarning(text, text_.Unnamed()) : std::string());
        }
        if (laid.H > rect.H) {
          // Keeps the gap under the field as it grows. In a band of 20, a field at 5 with height 6
          // leaves 9 below; laid 16 high, it makes the band 5 + 16 + 9 = 30. Several growing
          // fields do not add up: the largest result wins.
          const double below = std::max(0.0, own - (top + rect.H));
          height = std::max(height, top + laid.H + below);
        }
        right = laid.X + laid.W;
        break;
      }
      case ControlKind::Shape:
        LayShape(static_cast<const TQRShape&>(*field), rect, out);
        break;
      case ControlKind::Image:
        LayImage(static_cast<const TQRImage&>(*field), rect, out);
        break;
      case ControlKind::BarCode: {
        const auto& barcode = static_cast<const TBarCode&>(*field);
        BarcodeRefusal refused = BarcodeRefusal::kNone;
        BarcodeFit fit;
        // The output's dots go along on a printing only, so a measuring pass skips the dot-fit
        // test and leaves fit at its defaults.
        const PageRect laid =
            LayBarcode(barcode, rect, metrics_, out, &refused, warnings ? &output_ : nullptr, &fit);
        right = laid.X + laid.W;
        if (!warnings) break;
        if (refused != BarcodeRefusal::kNone)
          warnings->BarcodeRefused(barcode, refused, context.PageNumber);
        if (fit.TooSmall)
          warnings->Mistake(barcode, FieldMistake::kBarcodeTooSmall, barcode.Text,
                            context.PageNumber,
                            warnings->FirstOf(barcode, FieldMistake::kBarcodeTooSmall)
                                ? TooSmallDetail(barcode, fit, output_)
                                : std::string());
        if (fit.DigitsLeftOut)
          warnings->Mistake(barcode, FieldMistake::kBarcodeDigits, barcode.Text,
                            context.PageNumber);
        break;
      }
    }
    // Taking originX away turns the page position into a reach from the band's left, the same
    // origin RoomAcross is compared from.
    if (warnings && right - originX > warnings->RoomAcross() + kLayoutTolerance)
      warnings->FieldPastRoom(*field, right - originX, context.PageNumber);
  }
  // A field that grows down grows its band with it; any other may reach below.
  if (warnings)
    for (const TQRPrintable* field : band.Controls()) {
      // The others are judged against the grown height: a field ending at 12 in a band of 10 that
      // grew to 15 is no mistake.
      if (field->IsText() && static_cast<const TQRCustomLabel&>(*field).AutoStretch) continue;
      const double bottom = Finite(field->Size.Top) + std::max(0.0, Finite(field->Size.Height));
      if (bottom > height + kLayoutTolerance)
        warnings->FieldBelowBand(*field, bottom, height, context.PageNumber);
    }
  return height;
}

}  // namespace kolvex
