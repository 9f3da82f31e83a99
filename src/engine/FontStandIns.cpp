/*
 * Walks the report's bands and their controls, works out the font each text prints in, and warns
 * of the families the metrics would replace. It reads only the report's design, so no band has to
 * be laid out first.
 */
#include "engine/FontStandIns.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/Bands.h"
#include "engine/LayoutBarcode.h"
#include "engine/QuickRep.h"
#include "engine/TextLayout.h"

namespace kolvex {

void WarnStandInFonts(const TQuickRep& report, TextMetrics& metrics, LayoutWarnings& warnings) {
  // Family asked, family printed (empty: the one asked, or one of its measures).
  std::vector<std::pair<std::string, std::string>> asked;
  // The first font seen of a family settles the answer for its other sizes and styles. The warning
  // is still raised for each field, so two labels in one missing family give two calls but one
  // query.
  auto check = [&](const TQRPrintable& field, const PageFont& font) {
    const std::pair<std::string, std::string>* known = nullptr;
    for (const auto& family : asked)
      if (family.first == font.Family) known = &family;
    if (!known) known = &asked.emplace_back(font.Family, metrics.StandIn(font));
    if (!known->second.empty()) warnings.FontSubstituted(field, known->first, known->second);
  };
  for (const TQRBand* band : report.Bands()) {
    const TFont& bandFont = band->Font ? *band->Font : report.Font;
    for (const TQRPrintable* field : band->Controls()) {
      switch (field->Kind()) {
        case ControlKind::Label:
        case ControlKind::SysData:
        case ControlKind::Expr: {
          const auto& label = static_cast<const TQRCustomLabel&>(*field);
          // The label's own font wins, then the band's, then the report's.
          check(label, PageFontOf(label.Font ? *label.Font : bandFont));
          break;
        }
        case ControlKind::BarCode:
          if (!IsQrCode(static_cast<const TBarCode&>(*field).BarType))
            check(*field, kBarcodeTextFont);
          break;
        case ControlKind::Shape:
        case ControlKind::Image:
          break;
      }
    }
  }
}

}  // namespace kolvex
