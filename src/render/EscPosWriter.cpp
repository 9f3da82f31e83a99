#include "render/EscPosWriter.h"

#include <algorithm>
#include <cstring>

namespace kolvex {
namespace {

constexpr char kEsc = 0x1B, kGs = 0x1D;
// ESC J takes at most 255 units at a time.
constexpr int kMaxFeedUnits = 255;
// GS v 0's header: the command, the mode, two bytes of width and two of height.
constexpr int kImageHeaderBytes = 8;

void Put(std::string& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<char>(b));
}

}  // namespace

EscPosWriter::EscPosWriter(std::string& out, const ThermalHead& head)
    : out_(out), dots_(head.Dots), rowBytes_((head.Dots + 7) / 8) {
  const int spare = rowBytes_ * 8 - dots_;
  lastMask_ = static_cast<uint8_t>(0xFF << spare);
  // GS P takes the units per inch as one byte: a head finer than 255 dpi
  // feeds in pairs of rows when its resolution is even.
  if (head.Dpi <= 255) {
    rowsPerUnit_ = 1;
    unitsPerInch_ = head.Dpi;
  } else {
    rowsPerUnit_ = head.Dpi % 2 == 0 ? 2 : 0;
    unitsPerInch_ = head.Dpi / 2;
  }
  band_.resize(static_cast<std::size_t>(rowBytes_) * kEscPosBandRows);
}

void EscPosWriter::BeginPage() {
  Put(out_, {kEsc, '@'});
  if (rowsPerUnit_ > 0) Put(out_, {kGs, 'P', 0, unitsPerInch_});
  bandRows_ = bandWidth_ = whiteRows_ = 0;
}

void EscPosWriter::AddRows(const uint8_t* rows, int count) {
  for (int i = 0; i < count; ++i) AddRow(rows + static_cast<std::size_t>(i) * rowBytes_);
}

void EscPosWriter::AddRow(const uint8_t* row) {
  int width = rowBytes_;
  while (width > 0 && (width == rowBytes_ ? (row[width - 1] & lastMask_) : row[width - 1]) == 0)
    --width;
  if (width == 0) {
    ++whiteRows_;
    return;
  }
  if (whiteRows_ > 0) {
    // A short run of white rows costs less as raster than as a new image.
    const int units = rowsPerUnit_ > 0 ? whiteRows_ / rowsPerUnit_ : 0;
    const int feedCost = kImageHeaderBytes + 3 * ((units + kMaxFeedUnits - 1) / kMaxFeedUnits);
    if (units > 0 && whiteRows_ * std::max(bandWidth_, width) > feedCost) {
      FlushBand();
      Feed(units * rowsPerUnit_);
      whiteRows_ -= units * rowsPerUnit_;
    }
    AddWhiteRows(whiteRows_);
    whiteRows_ = 0;
  }
  if (bandRows_ == kEscPosBandRows) FlushBand();
  uint8_t* slot = &band_[static_cast<std::size_t>(bandRows_++) * rowBytes_];
  std::memcpy(slot, row, rowBytes_);
  slot[rowBytes_ - 1] &= lastMask_;
  bandWidth_ = std::max(bandWidth_, width);
}

void EscPosWriter::AddWhiteRows(int count) {
  for (int i = 0; i < count; ++i) {
    if (bandRows_ == kEscPosBandRows) FlushBand();
    std::memset(&band_[static_cast<std::size_t>(bandRows_++) * rowBytes_], 0, rowBytes_);
  }
}

void EscPosWriter::FlushBand() {
  if (bandRows_ == 0) return;
  if (bandWidth_ == 0) bandWidth_ = 1;  // white raster rows still need a width
  Put(out_,
      {kGs, 'v', '0', 0, bandWidth_ & 0xFF, bandWidth_ >> 8, bandRows_ & 0xFF, bandRows_ >> 8});
  for (int y = 0; y < bandRows_; ++y)
    out_.append(reinterpret_cast<const char*>(&band_[static_cast<std::size_t>(y) * rowBytes_]),
                static_cast<std::size_t>(bandWidth_));
  bandRows_ = bandWidth_ = 0;
}

void EscPosWriter::Feed(int rows) {
  int units = rows / rowsPerUnit_;
  while (units > 0) {
    const int n = std::min(units, kMaxFeedUnits);
    Put(out_, {kEsc, 'J', n});
    units -= n;
  }
}

void EscPosWriter::EndPage() {
  FlushBand();
  // White rows at the end: fed where they can be, else printed white.
  if (whiteRows_ > 0) {
    if (rowsPerUnit_ > 0) {
      Feed(whiteRows_ - whiteRows_ % rowsPerUnit_);
      whiteRows_ %= rowsPerUnit_;
    }
    AddWhiteRows(whiteRows_);
    whiteRows_ = 0;
    FlushBand();
  }
  Put(out_, {kGs, 'V', 66, 0});
}

}  // namespace kolvex
