// The PNG writer and its page threads, read back by cairo's PNG reader: the
// pixels are the drawn ones however they are handed over and stored.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "render/PngPageWriters.h"
#include "render/PngStreamWriter.h"

namespace kolvex {
namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;  // 0xRRGGBB, row by row

// The defaults describe a failed decode: 0 x 0, no pixels, and a colour type that PNG does not
// define.
struct Decoded {
  int Width = 0, Height = 0;
  uint8_t ColourType = 0xFF;  // as the header says
  Pixels Rgb;
};

Decoded Decode(const Bytes& png) {
  Decoded out;
  // The colour type is byte 25: 8 of signature, 4 of chunk length, 4 of chunk name, 4 each of
  // width and height, 1 of bit depth. It is taken from the raw bytes because the decoded surface
  // holds 32-bit pixels whatever was stored.
  if (png.size() > 25) out.ColourType = png[25];
  struct Reader {
    const Bytes& Data;
    std::size_t At = 0;
  } reader{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto& r = *static_cast<Reader*>(closure);
        // At never passes the size, so the subtraction cannot wrap. A file that ends early becomes
        // a read error, and Decode then returns 0 x 0, which the callers' size checks catch.
        if (r.Data.size() - r.At < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r.Data.data() + r.At, length);
        r.At += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    out.Width = cairo_image_surface_get_width(surface);
    out.Height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are stepped by cairo's stride, not by the width. Each pixel is a native-endian word,
    // and the mask drops its top byte, which is no part of the colour.
    for (int y = 0; y < out.Height; ++y)
      for (int x = 0; x < out.Width; ++x)
        out.Rgb.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
  }
  cairo_surface_destroy(surface);
  return out;
}

// Paper with grey text-like marks, and colour from pixel `colourAt` on (none when negative).
Pixels Paper(int width, int height, long colourAt) {
  // The seed is fixed, so equal arguments give equal pixels. It advances once per pixel whether or
  // not a mark is drawn, so the grey marks fall in the same places for any `colourAt`.
  Pixels pixels(static_cast<std::size_t>(width) * height, 0xFFFFFF);
  uint32_t seed = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    if ((seed >> 24) < 40) {
      const uint32_t grey = (seed >> 8) & 0xFF;
      pixels[i] = grey * 0x010101;
    }
    // A top nibble of 3 means a top byte of 48 to 63, which never meets the grey test's range
    // below 40. Before `colourAt` all pixels therefore have three equal components.
    if (colourAt >= 0 && static_cast<long>(i) >= colourAt && (seed >> 28) == 3)
      pixels[i] = (seed >> 4) & 0xFFFFFF;
  }
  // The loop may leave this pixel white or grey. Setting it makes `colourAt` exactly the first
  // pixel in colour, which the cases rely on to place the change.
  if (colourAt >= 0 && colourAt < static_cast<long>(pixels.size()))
    pixels[static_cast<std::size_t>(colourAt)] = 0x00A0FF;  // surely in colour
  return pixels;
}

enum class Handed { Rgb, Words };

// The image handed over in strips of `strip` rows, as RGB bytes or as
// 32-bit words in rows wider than the image with junk in their spare byte.
Bytes Write(const Pixels& pixels, int width, int height, Handed handed, int strip,
            PngScratch* scratch = nullptr) {
  // Declared before the writer, whose callback appends to it by reference, so it outlives the
  // writer.
  Bytes png;
  PngStreamWriter writer(
      [&png](const void* data, std::size_t size) {
        png.insert(png.end(), static_cast<const uint8_t*>(data),
                   static_cast<const uint8_t*>(data) + size);
        return true;
      },
      "test", width, height, 150, scratch);
  // The 12 spare bytes make a writer that assumes packed rows read the wrong pixels. Only the
  // 32-bit form uses this stride; RGB rows are packed at width * 3, and the buffer is large enough
  // for either.
  const std::size_t stride = static_cast<std::size_t>(width) * 4 + 12;
  Bytes rows;
  for (int top = 0; top < height; top += strip) {
    // The last strip may be shorter: 61 rows in strips of 16 are handed over as 16, 16, 16 and 13.
    const int count = std::min(strip, height - top);
    rows.assign(stride * count, 0);
    for (int y = 0; y < count; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t p = pixels[static_cast<std::size_t>(top + y) * width + x];
        if (handed == Handed::Rgb) {
          uint8_t* at = rows.data() + (static_cast<std::size_t>(y) * width + x) * 3;
          at[0] = static_cast<uint8_t>(p >> 16), at[1] = static_cast<uint8_t>(p >> 8);
          at[2] = static_cast<uint8_t>(p);
        } else {
          // The top byte varies from pixel to pixel, so a writer that let it into the colour would
          // fail the comparison.
          const uint32_t word = p | (static_cast<uint32_t>(x * 7 + y) << 24);
          std::memcpy(rows.data() + y * stride + x * 4, &word, 4);
        }
      }
    if (handed == Handed::Rgb)
      writer.AddRows(rows.data(), count);
    else
      writer.AddPixelRows(rows.data(), stride, count);
  }
  writer.Finish();
  return png;
}

// Colour types as the PNG header stores them.
constexpr uint8_t kGrey = 0, kRgb = 2;

TEST(PngStreamWriterTest, StoresTheDrawnPixelsInGreyUntilAPixelIsInColour) {
  struct Case {
    const char* What;
    int Width, Height;
    long ColourAt;  // the first pixel in colour; -1: none
    int Strip;
    uint8_t Stored;
  };
  // 97 * 20 + 50 is column 50 of row 20, the fifth row of the second strip, so a whole grey strip
  // has been handed over before colour appears. The widths change from 97 to 1 to 300 while the
  // scratch is shared, so leftovers of an earlier image would show in a later one.
  const Case cases[] = {
      {"grey paper", 97, 61, -1, 16, kGrey},
      {"colour in the first pixel", 97, 61, 0, 16, kRgb},
      {"colour in the middle of a strip", 97, 61, 97 * 20 + 50, 16, kRgb},
      {"colour in the last pixel", 97, 61, 97 * 61 - 1, 7, kRgb},
      {"one column", 1, 40, 25, 3, kRgb},
      {"one row", 300, 1, -1, 1, kGrey},
  };
  PngScratch shared;  // kept from image to image, as an export's pages keep it
  for (const Case& c : cases) {
    const Pixels pixels = Paper(c.Width, c.Height, c.ColourAt);
    for (Handed handed : {Handed::Rgb, Handed::Words}) {
      SCOPED_TRACE(std::string(c.What) + (handed == Handed::Rgb ? ", RGB rows" : ", 32-bit rows"));
      const Decoded png = Decode(Write(pixels, c.Width, c.Height, handed, c.Strip, &shared));
      ASSERT_EQ(png.Width, c.Width);
      ASSERT_EQ(png.Height, c.Height);
      EXPECT_EQ(png.ColourType, c.Stored);
      EXPECT_TRUE(png.Rgb == pixels);
    }
  }
}

TEST(PngStreamWriterTest, ARollTooLongToKeepStreamsTheSamePixels) {
  // More than the 32 MiB of rows the writer keeps whole.
  const int width = 2000, height = 6000;
  // 2000 x 6000 pixels are 36,000,000 bytes as RGB, above the 33,554,432 of 32 MiB. Colour starts
  // at row 1000, still inside the first strip of 1024 rows.
  const Pixels pixels = Paper(width, height, 1000L * width);
  for (Handed handed : {Handed::Rgb, Handed::Words}) {
    const Decoded png = Decode(Write(pixels, width, height, handed, 1024));
    ASSERT_EQ(png.Height, height);
    EXPECT_EQ(png.ColourType, kRgb);
    EXPECT_TRUE(png.Rgb == pixels);
  }
}

TEST(PngStreamWriterTest, AMissingRowIsAnError) {
  Bytes png;
  PngStreamWriter writer([&png](const void*, std::size_t) { return true; }, "test", 10, 10, 150);
  // One full row of ten white RGB pixels where ten rows were announced. The callback accepts
  // everything, so the missing rows are what Finish has to report.
  const Bytes row(30, 0xFF);
  writer.AddRows(row.data(), 1);
  EXPECT_THROW(writer.Finish(), KolvexError);
}

// A file that cannot be opened gives an empty vector rather than an error, so callers have to
// check for that themselves.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Pages of different sizes and colours written through the page threads.
std::vector<Bytes> WritePages(const testing::TempDir& dir, unsigned threads, int pages,
                              int failing = -1) {
  // Declared outside the block so that the files outlive the writers that write into them. Each is
  // held by pointer because references to it are handed out while the vector still grows.
  std::vector<std::unique_ptr<OutputFile>> files;
  {
    PngPageWriters writers(threads);
    for (int i = 0; i < pages; ++i) {
      files.push_back(std::make_unique<OutputFile>(dir / ("page" + std::to_string(i) + ".png")));
      const int width = 50 + i * 13, height = 40 + (i % 5) * 9;
      // Every third page is grey; the others turn to colour at the start of row i. Pages are at
      // least 40 rows high, so with the 24 pages used here that row always exists.
      const Pixels pixels = Paper(width, height, i % 3 == 0 ? -1 : width * i);
      auto png =
          std::make_unique<PngStreamWriter>(*files.back(), width, height, 150, &writers.Scratch());
      Bytes rgb;
      for (uint32_t p : pixels)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p)});
      // The failing page gets one row too few, so the error arises when it is finished, which may
      // be on a thread.
      png->AddRows(rgb.data(), i == failing ? height - 1 : height);
      // The page's writer is handed over here, while the file stays owned by `files`.
      writers.Finish(std::move(png), *files.back());
    }
    // All pages have to be complete before any file is committed. An error from a page leaves this
    // function before the loop below, so not even the good pages are committed.
    writers.Wait();
  }
  std::vector<Bytes> written;
  for (auto& file : files) {
    file->Commit();
    written.push_back(ReadFile(file->Target()));
  }
  return written;
}

TEST(PngPageWritersTest, PagesWrittenOnThreadsAreThePagesWrittenInTurn) {
  testing::TempDir inTurn, onThreads;
  // With 0 threads the pages are written in turn, which gives the reference. The files are
  // compared byte for byte, not just by their pixels.
  const std::vector<Bytes> expected = WritePages(inTurn, 0, 24);
  const std::vector<Bytes> written = WritePages(onThreads, 3, 24);
  ASSERT_EQ(written.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Without this check two files that were both empty would pass as equal.
    EXPECT_FALSE(expected[i].empty());
    EXPECT_TRUE(written[i] == expected[i]) << "page " << i;
  }
}

TEST(PngPageWritersTest, APageThatFailsOnAThreadFailsTheExport) {
  // Both ways of writing have to report the failure of page 4, with seven more pages still to come
  // after it.
  for (unsigned threads : {0u, 3u}) {
    SCOPED_TRACE(threads);
    testing::TempDir dir;
    EXPECT_THROW(WritePages(dir, threads, 12, 4), KolvexError);
    // Nothing was committed; no temporary file is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

// One thread fewer than the number given, and at most three: 4 gives 3, and so does 64.
TEST(PngPageWritersTest, ThreadsBesideTheDrawingOne) {
  EXPECT_EQ(PngPageThreads(1), 0u);
  EXPECT_EQ(PngPageThreads(2), 1u);
  EXPECT_EQ(PngPageThreads(4), 3u);
  EXPECT_EQ(PngPageThreads(64), 3u);
}

}  // namespace
}  // namespace kolvex
