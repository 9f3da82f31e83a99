/*
 * Gives a second opinion on our QR symbols. The bytes are cut by SegmentQr and handed to
 * libqrencode segment by segment, so both encoders work from the same segmentation and differences
 * lie in the later steps. The reference's mask can be read back from its modules, and our own
 * symbol goes to zbarimg as a grey picture.
 */
#include "BarcodeQrTestTools.h"

#include <qrencode.h>

#include <memory>

#include "BarcodeTestTools.h"
#include "engine/BarcodeQr.h"

namespace kolvex::testing {
namespace {

QRencodeMode ModeOf(QrMode mode) {
  switch (mode) {
    case QrMode::Numeric:
      return QR_MODE_NUM;
    case QrMode::Alphanumeric:
      return QR_MODE_AN;
    case QrMode::Byte:
      return QR_MODE_8;
  }
  return QR_MODE_8;
}

}  // namespace

std::optional<ReferenceQr> QrencodeSymbol(std::string_view bytes, int version, QrLevel level,
                                          int eci) {
  // The cast needs QrLevel to number its levels as QRecLevel does: L, M, Q, H from 0.
  std::unique_ptr<QRinput, decltype(&QRinput_free)> input(
      QRinput_new2(version, static_cast<QRecLevel>(level)), QRinput_free);
  if (!input) return std::nullopt;
  if (eci >= 0 && QRinput_appendECIheader(input.get(), static_cast<unsigned>(eci)) != 0)
    return std::nullopt;
  for (const QrSegment& s : SegmentQr(bytes, version)) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + s.Begin);
    if (QRinput_append(input.get(), ModeOf(s.Mode), static_cast<int>(s.Length), data) != 0)
      return std::nullopt;
  }
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()),
                                                       QRcode_free);
  if (!code) return std::nullopt;
  ReferenceQr reference{code->version, code->width, {}};
  const std::size_t n = static_cast<std::size_t>(code->width) * code->width;
  // libqrencode keeps the colour in the lowest bit and the kind of module in the others.
  for (std::size_t i = 0; i < n; ++i) reference.Modules.push_back(code->data[i] & 1);
  return reference;
}

int FormatMask(const ReferenceQr& symbol) {
  // Format bits 14 to 10 run along row 8 from the left edge, skipping the
  // timing column; bits 12 to 10 are the mask, under the pattern 0x5412.
  const auto dark = [&](int x, int y) { return symbol.Modules[y * symbol.Size + x]; };
  const int bits = dark(2, 8) << 2 | dark(3, 8) << 1 | dark(4, 8);
  // Level M with mask 0 has format bits 101010000010010: bits 12 to 10 are 101, and 101 ^ 101
  // gives 0.
  return bits ^ 0b101;
}

std::optional<std::string> ZbarReadQr(const QrSymbol& symbol, int px) {
  const int side = (symbol.Size + 2 * kQrQuietModules) * px;
  std::string pixels(static_cast<std::size_t>(side) * side, '\xff');
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Dividing before subtracting keeps the left and upper quiet zones negative; the other way
      // round, their last px - 1 pixels would round to module 0.
      const int mx = x / px - kQrQuietModules, my = y / px - kQrQuietModules;
      if (mx >= 0 && my >= 0 && mx < symbol.Size && my < symbol.Size && symbol.Dark(mx, my))
        pixels[static_cast<std::size_t>(y) * side + x] = '\0';
    }
  return ZbarReadGreyMap(side, side, pixels);
}

}  // namespace kolvex::testing
