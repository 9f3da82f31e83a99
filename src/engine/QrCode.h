#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace kolvex {

// Error correction levels, recovering about 7, 15, 25 and 30 % of the symbol.
enum class QrLevel : uint8_t { L, M, Q, H };

inline constexpr int kQrMinVersion = 1;
inline constexpr int kQrMaxVersion = 40;
inline constexpr int kQrQuietModules = 4;  // light modules on every side
inline constexpr int kQrAutoMask = -1;
inline constexpr int kQrNoEci = -1;
inline constexpr int kQrEciUtf8 = 26;  // the ECI designator of UTF-8

struct QrOptions {
  // An Extended Channel Interpretation header before the data, telling the
  // reader the bytes' character set; none by default.
  int Eci = kQrNoEci;
  // The mask that the penalty rules prefer, or 0 to 7 to force one, so that a
  // symbol can be compared with another encoder's.
  int Mask = kQrAutoMask;
};

// A QR code (model 2) as a matrix of modules, without its quiet zone.
struct QrSymbol {
  bool Valid = false;  // false: the data does not fit version 40 at that level
  int Version = 0;
  QrLevel Level = QrLevel::M;
  int Mask = 0;
  int Size = 0;                  // modules per side: 17 + 4 * Version
  std::vector<uint8_t> Modules;  // Size * Size, row by row; 1 is dark

  bool Dark(int x, int y) const { return Modules[static_cast<std::size_t>(y) * Size + x] != 0; }
};

// Encodes the bytes as they are, in the segments of numeric, alphanumeric and
// byte mode that give the shortest bit stream, in the smallest version that
// holds it.
QrSymbol EncodeQr(std::string_view bytes, QrLevel level, const QrOptions& options = {});

}  // namespace kolvex
