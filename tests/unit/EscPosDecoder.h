#pragma once
// Rebuilds the printed pages from an ESC/POS stream, as a receipt printer
// would print them: ESC @ (initialise), GS P (motion units), GS v 0 (raster
// images), ESC J (paper feed) and GS V (cut) are understood; any other byte
// is a decoding error, so a stream that holds more than the writer means to
// send is caught.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace kolvex::testing {

struct PrintedPage {
  int Width = 0;                           // dots, the widest image's
  std::vector<std::vector<uint8_t>> Rows;  // a byte per dot: 1 black
  bool Dark(int x, int y) const {
    return y >= 0 && y < static_cast<int>(Rows.size()) && x >= 0 &&
           x < static_cast<int>(Rows[y].size()) && Rows[y][x];
  }
  int Height() const { return static_cast<int>(Rows.size()); }
};

struct DecodedStream {
  std::vector<PrintedPage> Pages;  // one per cut
  std::string Error;               // empty when every byte was understood
  int Initialisations = 0, Images = 0, Feeds = 0, Cuts = 0;
  int TallestImage = 0;
  bool EndsWithCut = false;
};

// `dpi` is the head's: a feed moves units of 1/y inch (GS P's y).
inline DecodedStream DecodeEscPos(const std::string& bytes, int dpi) {
  DecodedStream out;
  PrintedPage page;
  int unitsPerInch = dpi;
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<uint8_t>(bytes[k]); };
  auto need = [&](std::size_t n) {
    if (i + n <= bytes.size()) return true;
    out.Error = "command cut short at byte " + std::to_string(i);
    return false;
  };
  auto widen = [&](int width) {
    if (width > page.Width) page.Width = width;
    for (auto& row : page.Rows) row.resize(static_cast<std::size_t>(page.Width), 0);
  };
  while (i < bytes.size() && out.Error.empty()) {
    out.EndsWithCut = false;
    if (at(i) == 0x1B && need(2) && at(i + 1) == '@') {
      ++out.Initialisations;
      unitsPerInch = dpi;
      i += 2;
    } else if (at(i) == 0x1B && need(3) && at(i + 1) == 'J') {
      ++out.Feeds;
      // Whole dots only: the writer feeds units that are whole rows.
      const int rows = at(i + 2) * dpi / unitsPerInch;
      for (int r = 0; r < rows; ++r) page.Rows.emplace_back(page.Width, 0);
      i += 3;
    } else if (at(i) == 0x1D && need(2) && at(i + 1) == 'P' && need(4)) {
      if (at(i + 3) != 0) unitsPerInch = at(i + 3);
      i += 4;
    } else if (at(i) == 0x1D && need(2) && at(i + 1) == 'v' && need(8) && at(i + 2) == '0') {
      if (at(i + 3) != 0) out.Error = "GS v 0 in a scaled mode";
      const int widthBytes = at(i + 4) | at(i + 5) << 8, height = at(i + 6) | at(i + 7) << 8;
      i += 8;
      if (!need(static_cast<std::size_t>(widthBytes) * height)) break;
      ++out.Images;
      if (height > out.TallestImage) out.TallestImage = height;
      widen(widthBytes * 8);
      for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(static_cast<std::size_t>(page.Width), 0);
        for (int x = 0; x < widthBytes * 8; ++x) row[x] = (at(i + x / 8) >> (7 - x % 8)) & 1;
        page.Rows.push_back(std::move(row));
        i += widthBytes;
      }
    } else if (at(i) == 0x1D && need(3) && at(i + 1) == 'V') {
      const int mode = at(i + 2);
      i += mode == 65 || mode == 66 ? 4 : 3;
      if (i > bytes.size()) out.Error = "GS V cut short";
      ++out.Cuts;
      out.Pages.push_back(std::move(page));
      page = PrintedPage{};
      out.EndsWithCut = true;
    } else if (out.Error.empty()) {
      out.Error = "unknown byte " + std::to_string(at(i)) + " at " + std::to_string(i);
    }
  }
  if (!page.Rows.empty() && out.Error.empty()) out.Error = "printed rows after the last cut";
  return out;
}

// A page as a PBM picture (zbarimg reads them), `quiet` white dots around it.
inline void WritePbm(const PrintedPage& page, const std::string& path, int quiet = 0) {
  const int width = page.Width + 2 * quiet, height = page.Height() + 2 * quiet;
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << width << " " << height << "\n";
  std::vector<char> row(static_cast<std::size_t>((width + 7) / 8));
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x)
      if (page.Dark(x - quiet, y - quiet)) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
}

}  // namespace kolvex::testing
