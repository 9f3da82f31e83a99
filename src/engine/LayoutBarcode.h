#pragma once
#include <vector>

#include "engine/BarcodeEncoder.h"
#include "engine/BarsOnDots.h"
#include "engine/Controls.h"
#include "engine/Page.h"
#include "engine/TextMetrics.h"

namespace kolvex {

// The human-readable characters of every barcode.
inline const PageFont kBarcodeTextFont{"Arial", 8, 0};

// The one place where barcode bars are produced: the code of the field's
// Text in its BarType, quiet zones included, scaled to fill rect, the
// field's rectangle on the page. AutoWidth first makes the field CharWidth
// screen pixels wide per character position of the code. The human-readable
// characters go below the bars, or between the guard bars of EAN and UPC,
// when the bars keep at least half the height; they belong to the BarsItem,
// with the grid that lets a device redraw the symbol on whole dots. A value
// the symbology cannot encode draws nothing, and refused, when given, says
// why. Returns the rectangle the barcode takes.
//
// Given the output's dots, a symbol that cannot have one whole dot per module
// in its field draws nothing, and human-readable pieces wider than their room
// under the bars as the output draws them (they would touch the guard bars or
// leave the field) are left out; fit says which.
struct BarcodeFit {
  bool TooSmall = false;
  double NeededMM = 0;  // the width (a QR code: the side) one dot per module needs
  bool DigitsLeftOut = false;
};
PageRect LayBarcode(const TBarCode& barcode, PageRect rect, TextMetrics& metrics,
                    std::vector<PageItem>& out, BarcodeRefusal* refused = nullptr,
                    const OutputDots* output = nullptr, BarcodeFit* fit = nullptr);

}  // namespace kolvex
