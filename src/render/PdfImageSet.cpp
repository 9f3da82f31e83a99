/*
 * Gives each picture an image object on its first use and returns the resource name that draws it.
 * A JPEG with a readable frame header goes in byte for byte; anything else is rendered to RGB rows
 * by the platform and compressed. The map from picture address and raster size to the written
 * object prevents a second copy, so ResourceEntries lists just the pictures named before it is
 * called.
 */
#include "render/PdfImageSet.h"

#include <algorithm>
#include <cmath>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "render/PdfObjectWriter.h"
#include "render/PdfPlatform.h"

namespace kolvex {
namespace {

// A metafile is drawn at a printer's resolution, at most this many pixels a side.
constexpr double kMetafileDpi = 300;
constexpr int kMaxSide = 4096;

struct JpegFrame {
  bool Found = false;
  int Width = 0, Height = 0, Components = 0;
};

// The frame header of a baseline or progressive JPEG, which PDF readers
// decode themselves; not Found for anything else.
JpegFrame ReadJpegFrame(const std::vector<uint8_t>& b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return {};
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return {};
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // The length counts its own two bytes but not the marker, so the segment ends at at + 2 +
    // length. With the minimum of 8 required below, this bounds check covers the reads up to b[at
    // + 9].
    const std::size_t length = static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
    if (length < 2 || at + 2 + length > b.size()) return {};
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      if (length < 8) return {};
      JpegFrame frame;
      frame.Found = true;
      frame.Height = b[at + 5] << 8 | b[at + 6];
      frame.Width = b[at + 7] << 8 | b[at + 8];
      frame.Components = b[at + 9];
      if (frame.Width == 0 || frame.Height == 0 ||
          (frame.Components != 1 && frame.Components != 3 && frame.Components != 4))
        return {};
      return frame;
    }
    if (marker == 0xDA ||
        (marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC))
      return {};  // no frame before the data, or a kind readers may not know
    at += 2 + length;
  }
  return {};
}

// The size in pixels to render, shrunk evenly until the longer side fits kMaxSide. A bitmap of
// 8192 x 2048 gets scale 0.5 and becomes 4096 x 1024; a metafile shown 254 mm wide asks for 3000.
std::pair<int, int> RasterSize(const TPicture& picture, const PageRect& dest) {
  double w = picture.Width, h = picture.Height;
  if (picture.Format == PictureFormat::Metafile) {
    w = dest.W / kMMPerInch * kMetafileDpi;
    h = dest.H / kMMPerInch * kMetafileDpi;
  }
  // Negated so that NaN becomes 1 too.
  if (!(w >= 1)) w = 1;
  if (!(h >= 1)) h = 1;
  const double scale = std::min(1.0, kMaxSide / std::max(w, h));
  return {std::max(1, static_cast<int>(std::lround(w * scale))),
          std::max(1, static_cast<int>(std::lround(h * scale)))};
}

}  // namespace

const std::string& PdfImageSet::Name(const std::shared_ptr<const TPicture>& picture,
                                     const PageRect& dest) {
  const JpegFrame jpeg =
      picture->Format == PictureFormat::Jpeg ? ReadJpegFrame(picture->Bytes) : JpegFrame{};
  // A JPEG's bytes do not depend on where it is shown, so its key uses 0 x 0 and all its
  // placements share one object. RasterSize returns at least 1 x 1, so the two kinds of key cannot
  // meet.
  const auto [width, height] = jpeg.Found ? std::pair{0, 0} : RasterSize(*picture, dest);
  const auto key = std::make_tuple(picture.get(), width, height);
  auto found = images_.find(key);
  if (found != images_.end()) return found->second.Name;

  Written image{picture, "Im" + std::to_string(images_.size() + 1), writer_.Reserve()};
  if (jpeg.Found) {
    const char* space = jpeg.Components == 1   ? "/DeviceGray"
                        : jpeg.Components == 3 ? "/DeviceRGB"
                                               : "/DeviceCMYK /Decode [1 0 1 0 1 0 1 0]";
    writer_.EncodedStream(image.Object,
                          "/Type /XObject /Subtype /Image /Width " + std::to_string(jpeg.Width) +
                              " /Height " + std::to_string(jpeg.Height) + " /ColorSpace " + space +
                              " /BitsPerComponent 8",
                          "DCTDecode", picture->Bytes);
  } else {
    WriteRaster(*picture, width, height, image.Object);
  }
  // Later insertions do not move a map's elements, so the returned reference stays good as the set
  // grows.
  return images_.emplace(key, std::move(image)).first->second.Name;
}

void PdfImageSet::WriteRaster(const TPicture& picture, int width, int height, int object) {
  const std::vector<uint8_t> rows = platform_.RgbRows(picture, width, height);
  if (rows.size() != static_cast<std::size_t>(width) * height * 3)
    throw KolvexError("ERROR: No se pudo dibujar una imagen del PDF");
  writer_.Stream(object,
                 "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                     std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                 rows);
}

std::string PdfImageSet::ResourceEntries() const {
  std::string out;
  for (const auto& [key, image] : images_)
    out += "/" + image.Name + " " + std::to_string(image.Object) + " 0 R ";
  return out;
}

}  // namespace kolvex
