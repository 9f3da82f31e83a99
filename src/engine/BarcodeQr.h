#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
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

// The steps of the encoder, open to their own tests.

// How a version's codewords divide into Reed-Solomon blocks at one level: the
// first ShortBlocks carry ShortDataCodewords data codewords, the others one
// more; every block has EccPerBlock error correction codewords.
struct QrBlockLayout {
  int Blocks = 0;
  int ShortBlocks = 0;
  int ShortDataCodewords = 0;
  int EccPerBlock = 0;
  int TotalCodewords = 0;
  int DataCodewords = 0;
};

constexpr int QrSize(int version) { return 17 + 4 * version; }

QrBlockLayout QrBlocks(int version, QrLevel level);

// Row and column coordinates of the alignment patterns' centres; empty for version 1.
std::vector<int> QrAlignmentCentres(int version);

// The eccCount Reed-Solomon codewords of one block of data codewords, over
// GF(256) with the polynomial x^8 + x^4 + x^3 + x^2 + 1.
std::vector<uint8_t> QrErrorCorrection(std::span<const uint8_t> data, int eccCount);

enum class QrMode : uint8_t { Numeric, Alphanumeric, Byte };

// A run of the input's bytes encoded in one mode.
struct QrSegment {
  QrMode Mode = QrMode::Byte;
  std::size_t Begin = 0;
  std::size_t Length = 0;
  bool operator==(const QrSegment&) const = default;
};

// Bits of a segment's character count indicator, which grow with the version.
int QrCountBits(QrMode mode, int version);

// The segmentation of bytes with the shortest bit stream for version's count
// indicators; empty for no bytes.
std::vector<QrSegment> SegmentQr(std::string_view bytes, int version);

// Bits of the ECI header (none when eci is negative) and of the segments'
// headers and data, without terminator and padding.
std::size_t QrStreamBits(std::span<const QrSegment> segments, int version, int eci);

// The data codewords: the ECI header, every segment, the terminator, and
// padding up to capacity codewords. The stream must fit (QrStreamBits <= 8 *
// capacity).
std::vector<uint8_t> QrDataCodewords(std::string_view bytes, std::span<const QrSegment> segments,
                                     int version, int eci, int capacity);

inline constexpr int kQrMasks = 8;

// Whether mask pattern 0 to 7 inverts the module of column x and row y.
bool QrMaskInverts(int mask, int x, int y);

// The penalty points of a masked symbol (size x size modules, row by row, 1
// dark): runs of five or more of one colour, 2 x 2 blocks of one colour,
// finder-like 1:1:3:1:1 patterns beside four light modules, and the share of
// dark modules away from one half. The mask with the fewest points is used.
int QrPenalty(std::span<const uint8_t> modules, int size);

// The 15 format bits of a level and mask, BCH code and mask pattern applied.
uint32_t QrFormatBits(QrLevel level, int mask);
// The 18 version bits (versions 7 and up) with their BCH code.
uint32_t QrVersionBits(int version);

// One symbol's modules, with the function patterns kept apart from the
// encoding region that codewords and masks change.
class QrMatrix {
 public:
  // Finders, separators, timing and alignment patterns, version information,
  // and the format information's places (left light until DrawFormat).
  explicit QrMatrix(int version);

  int Size() const { return size_; }
  const std::vector<uint8_t>& Modules() const { return modules_; }

  // Codewords most significant bit first, in the two-column zigzag from the
  // bottom right corner; modules left over (remainder bits) stay light.
  void PlaceCodewords(std::span<const uint8_t> codewords);
  // Inverts the encoding region where the mask pattern says; twice undoes it.
  void ApplyMask(int mask);
  void DrawFormat(QrLevel level, int mask);

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * size_ + x; }
  void SetFunction(int x, int y, bool dark);
  void DrawFinder(int left, int top);
  void DrawAlignment(int cx, int cy);
  void DrawVersion(int version);

  int size_;
  std::vector<uint8_t> modules_;
  std::vector<uint8_t> function_;
};

}  // namespace kolvex
