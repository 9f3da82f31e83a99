#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ThermalPrinter.h"

namespace kolvex {

// Rows of a raster this many at a time in one GS v 0 image: 128 rows of
// 576 dots are 9 KB, which the smallest receipt printers' buffers take.
constexpr int kEscPosBandRows = 128;

// The ESC/POS bytes of pages given as 1-bit rows. Each page starts with
// ESC @ and the head's motion unit (GS P), its inked rows go out as GS v 0
// raster images of at most kEscPosBandRows rows, each as wide as its
// rightmost ink, runs of white rows as ESC J paper feeds, and the page ends
// with a feed to the cutter and a partial cut (GS V 66 0).
class EscPosWriter {
 public:
  // Appends to `out`; the head's values must have been checked.
  EscPosWriter(std::string& out, const ThermalHead& head);

  int RowBytes() const { return rowBytes_; }

  void BeginPage();
  // `count` rows of RowBytes() bytes, dot 0 in the high bit of the first
  // byte, a set bit black. Bits past the head's width are ignored.
  void AddRows(const uint8_t* rows, int count);
  void EndPage();

 private:
  void AddRow(const uint8_t* row);
  void AddWhiteRows(int count);  // as raster, into the band
  void FlushBand();
  void Feed(int rows);

  std::string& out_;
  int dots_, rowBytes_;
  uint8_t lastMask_;  // the bits of the last byte that lie on the head
  int rowsPerUnit_;   // rows per motion unit of ESC J; 0: white rows are raster
  int unitsPerInch_;
  std::vector<uint8_t> band_;  // rows waiting, RowBytes() each
  int bandRows_ = 0;
  int bandWidth_ = 0;  // bytes up to the rightmost ink of the band
  int whiteRows_ = 0;  // white rows after the band, not yet sent
};

}  // namespace kolvex
