/*
 * Turns a QR field into one BarsItem: the text becomes UTF-8 and then a symbol, which is scaled,
 * centred and drawn as horizontal runs of dark modules. Each refusal returns before out is
 * touched, so nothing half drawn reaches the page. The item also carries the grid it was laid out
 * on, from which PlaceBarsOnDots can fit the modules to another device.
 */
#include "engine/BarcodeQrLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/BarcodeQr.h"
#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

QrLevel LevelOf(TBarType type) {
  switch (type) {
    case btQRL:
      return QrLevel::L;
    case btQRQ:
      return QrLevel::Q;
    case btQRH:
      return QrLevel::H;
    default:
      return QrLevel::M;
  }
}

// Readers guess the character set of bytes without an ECI header, and guess
// short accented texts wrong; plain ASCII reads the same in all of them, so
// only a text with other characters says that it is UTF-8.
QrOptions QrOptionsFor(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return QrOptions{.Eci = ascii ? kQrNoEci : kQrEciUtf8};
}

}  // namespace

BarcodeRefusal LayQrCode(const TBarCode& barcode, PageRect rect, std::vector<PageItem>& out) {
  if (barcode.Text.empty()) return BarcodeRefusal::kNone;
  std::string utf8;
  if (!ToUtf8Exactly(barcode.Text, utf8)) return BarcodeRefusal::kCharacter;
  const double side = std::min(rect.W, rect.H);
  // Tested after the conversion, so a bad character is refused even in a field without area, while
  // an overlong text there is not.
  if (!(side > 0)) return BarcodeRefusal::kNone;  // nothing to draw in, nothing wrong
  const QrSymbol symbol = EncodeQr(utf8, LevelOf(barcode.BarType), QrOptionsFor(barcode.Text));
  if (!symbol.Valid) return BarcodeRefusal::kTooLong;

  const int modules = symbol.Size + 2 * kQrQuietModules;
  // The 1e-6 keeps a side of exactly whole dots from losing one to the division. With 29 modules
  // in 20 mm, 472 dots give 16 per module, about 0.677 mm.
  const double dots = std::floor(side / kQrDeviceDotMM + 1e-6);
  const double dotsPerModule = std::floor(dots / modules);
  const double module = dotsPerModule >= 1 ? dotsPerModule * kQrDeviceDotMM : side / modules;
  const double extent = module * modules;
  const double left = rect.X + (rect.W - extent) / 2 + kQrQuietModules * module;
  const double top = rect.Y + (rect.H - extent) / 2 + kQrQuietModules * module;

  BarsItem bars;
  // Left and Top go back to the quiet zone's corner, since Columns and Rows count its modules too.
  bars.Grid = {.Unit = module,
               .UnitsPerModule = 1,
               .Left = left - kQrQuietModules * module,
               .Top = top - kQrQuietModules * module,
               .Columns = modules,
               .Rows = modules,
               .Field = rect,
               .Align = taCenter};
  for (int y = 0; y < symbol.Size; ++y) {
    for (int x = 0; x < symbol.Size;) {
      if (!symbol.Dark(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < symbol.Size && symbol.Dark(x, y)) ++x;
      bars.Bars.push_back(
          PageRect{left + start * module, top + y * module, (x - start) * module, module});
    }
  }
  out.emplace_back(std::move(bars));
  return BarcodeRefusal::kNone;
}

}  // namespace kolvex
