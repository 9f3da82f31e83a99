#pragma once
// Outside tools that check our barcodes: zint as an encoder to compare with, and
// zbarimg as a reader of the symbols we draw.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeEncoder.h"

namespace kolvex::testing {

bool ToolInstalled(const char* name);

// zint's module rows of a symbol (one string of '0'/'1' per row), or none when
// zint refuses the data. Options are passed as given, e.g. "--vers=1".
std::optional<std::vector<std::string>> ZintRows(int zintType, std::string_view data,
                                                 const std::string& options = "");

// Run lengths of a module row, starting with a bar.
std::vector<int> RunLengths(std::string_view row);

// Elements as 'n' (narrow) and 'w' (wide), for symbologies of two widths whose
// wide:narrow ratio differs between encoders.
std::string NarrowWide(const std::vector<int>& widths);
std::string NarrowWide(const std::vector<uint8_t>& widths);

// Draws the symbol as a grey map, px pixels per half-module, and reads it with
// zbarimg; none when nothing is read.
std::optional<std::string> ZbarRead(const BarcodeSymbol& symbol, int px = 2);

// Reads a grey map (width x height bytes, row by row, 0 black, 255 white) with
// zbarimg; none when nothing is read.
std::optional<std::string> ZbarReadGreyMap(int width, int height, std::string_view pixels);

// Every symbol zbarimg finds in the picture file, as "TYPE:data", sorted.
std::vector<std::string> ZbarScanFile(const std::string& path);

}  // namespace kolvex::testing
