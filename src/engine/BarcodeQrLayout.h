#pragma once
#include <vector>

#include "engine/BarcodeEncoder.h"
#include "engine/Controls.h"
#include "engine/Page.h"

namespace kolvex {

// Printers and PDF are assumed to resolve 600 dots per inch: a module is a
// whole number of these dots, so that every module prints the same size.
inline constexpr double kQrDeviceDotMM = 25.4 / 600;

// A QR code field: the symbol of the field's Text, converted to UTF-8 (with
// the ECI header of UTF-8 when it is not plain ASCII; a byte that names no
// character of the code page is refused, not replaced), at the level its
// BarType names, square with its quiet zone, centred in the field
// and as large as fits it with a whole number of device dots per module (in
// a field too small for one dot per module, as large as fits). The dark
// modules of each row are drawn as one bar per run. Nothing is drawn for an
// empty Text (kNone), one that does not fit version 40 (kTooLong) or one with
// a byte that names no character (kCharacter). AutoWidth does not apply.
BarcodeRefusal LayQrCode(const TBarCode& barcode, PageRect rect, std::vector<PageItem>& out);

}  // namespace kolvex
