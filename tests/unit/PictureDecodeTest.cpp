/*
 * Feeds small pictures to TQRImage::LoadPicture and checks which ones load, at what size, and with
 * what message the others are refused. Helpers build or damage the bytes in memory, a table pairs
 * them with a file name and an expected outcome, and one parameterised test writes each to disk
 * and loads it over an earlier picture. Separate tests cover loading equal bytes again and a file
 * that does not exist. Each test has its own temporary directory and image, so no state passes
 * between them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PictureFixtures.h"
#include "engine/Controls.h"
#include "engine/KolvexError.h"

namespace kolvex {
namespace {

using testing::ByteVector;

// `dropped` must not exceed the size, because the unsigned subtraction would wrap to a huge
// length. In the table, 6 bytes are the whole end record of the WMF, 20 that of the EMF and 2 the
// JPEG's end marker, so in those cases the drawing data is whole and only the ending is missing.
ByteVector Cut(ByteVector bytes, std::size_t dropped) {
  bytes.resize(bytes.size() - dropped);
  return bytes;
}

ByteVector Half(ByteVector bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// A bitmap header that promises 20000 x 20000 pixels and brings none.
ByteVector HugeBmpHeader() {
  ByteVector b = testing::MakeBmp(1, 1, 0);
  // Width and height sit at offsets 18 and 22: 14 bytes of file header, then the 4-byte size of
  // the info header. Cutting to 54 afterwards drops the one row of pixels, so only the two headers
  // remain.
  testing::SetU32(b, 18, 20000);
  testing::SetU32(b, 22, 20000);
  b.resize(54);
  return b;
}

// A JPEG whose frame says 60000 x 60000.
ByteVector HugeJpegHeader() {
  // Both sizes are big-endian: 0xEA60 is 60000. The frame segment is complete (0x11 = 17 bytes)
  // and the end marker follows, so the size is what the test expects to be refused, not a missing
  // ending.
  return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0xEA, 0x60, 0xEA, 0x60, 0x03,
          1,    0x22, 0,    2,    0x11, 1,    3,    0x11, 1,    0xFF, 0xD9};
}

// An icon whose one entry is a PNG of 20000 x 20000.
ByteVector HugeIconEntry() {
  ByteVector b;
  testing::PutU16(b, 0);
  testing::PutU16(b, 1);
  testing::PutU16(b, 1);
  for (int v : {0, 0, 0, 0}) b.push_back(static_cast<uint8_t>(v));
  testing::PutU16(b, 1);
  testing::PutU16(b, 32);
  // 33 is the PNG's length (8 bytes of signature and a 25-byte IHDR chunk) and 22 its offset,
  // after the 6-byte icon header and this 16-byte entry. The entry's own width and height bytes
  // are 0, which means 256, so 20000 (0x4E20) stands only in the PNG's header.
  testing::PutU32(b, 33);
  testing::PutU32(b, 22);
  ByteVector png = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                    13,   'I',  'H', 'D', 'R',  0,    0,    0x4E, 0x20, 0, 0,
                    0x4E, 0x20, 8,   6,   0,    0,    0,    0,    0,    0, 0};
  b.insert(b.end(), png.begin(), png.end());
  return b;
}

// Error decides the branch: null means the picture must load with Width x Height, otherwise the
// size is not looked at. Bytes is a function so that a picture is made when its test runs, not
// while the table is initialised.
struct DecodeCase {
  const char* Name;
  const char* FileName;
  std::function<ByteVector()> Bytes;
  int Width = 0, Height = 0;    // expected size when it loads
  const char* Error = nullptr;  // a part of the error's text when it does not
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.Name; }

// Cases come in groups: pictures that load, cut ones, contents that do not match the extension,
// sizes too large, and an unknown extension. The expected message follows the file name, so a BMP
// named a.jpg is reported as not being a JPEG. The placeable WMF is 2000 / 1440 * 96 = 133.3 by
// 66.7 pixels, rounded to 133 x 67.
const DecodeCase kDecodeCases[] = {
    {"Bmp", "a.bmp", [] { return testing::MakeBmp(40, 30, 0x0000FF); }, 40, 30},
    {"BmpTopDown", "a.bmp", [] { return testing::MakeBmp(7, 5, 0, true); }, 7, 5},
    {"BmpUpperCaseExtension", "A.BMP", [] { return testing::MakeBmp(3, 2, 0); }, 3, 2},
    {"Jpg", "a.jpg", [] { return testing::MakeWithPixbuf("jpeg", 40, 30, 0xFF0000); }, 40, 30},
    {"Jpeg", "a.jpeg", [] { return testing::MakeWithPixbuf("jpeg", 9, 16, 0xFF0000); }, 9, 16},
    {"Ico", "a.ico", [] { return testing::MakeWithPixbuf("ico", 32, 32, 0x00FF00); }, 32, 32},
    {"WmfPlaceable", "a.wmf", [] { return testing::MakeWmf(true); }, 133, 67},
    // Without the placeable header the decoder takes twips too, and cuts the fraction.
    {"WmfPlain", "a.wmf", [] { return testing::MakeWmf(false); }, 133, 66},
    {"Emf", "a.emf", [] { return testing::MakeEmf(); }, 200, 100},

    {"BmpTruncated", "a.bmp", [] { return Cut(testing::MakeBmp(40, 30, 0), 100); }, 0, 0,
     "incompleta"},
    {"JpegHalf", "a.jpg", [] { return Half(testing::MakeWithPixbuf("jpeg", 40, 30, 0)); }, 0, 0,
     "incompleta"},
    {"JpegWithoutEnd", "a.jpg", [] { return Cut(testing::MakeWithPixbuf("jpeg", 40, 30, 0), 2); },
     0, 0, "incompleta"},
    {"IcoTruncated", "a.ico", [] { return Cut(testing::MakeWithPixbuf("ico", 32, 32, 0), 10); }, 0,
     0, "incompleta"},
    {"WmfWithoutEnd", "a.wmf", [] { return Cut(testing::MakeWmf(true), 6); }, 0, 0, "incompleta"},
    {"EmfTruncated", "a.emf", [] { return Cut(testing::MakeEmf(), 20); }, 0, 0, "incompleta"},

    {"BmpNamedJpg", "a.jpg", [] { return testing::MakeBmp(4, 4, 0); }, 0, 0,
     "no es una imagen JPEG"},
    {"JpegNamedBmp", "a.bmp", [] { return testing::MakeWithPixbuf("jpeg", 4, 4, 0); }, 0, 0,
     "no es una imagen BMP"},
    {"TextNamedIco", "a.ico",
     [] {
       return ByteVector{'h', 'o', 'l', 'a', '\n'};
     },
     0, 0, "no es una imagen ICO"},
    {"BmpNamedWmf", "a.wmf", [] { return testing::MakeBmp(4, 4, 0); }, 0, 0,
     "no es una imagen WMF"},
    {"EmptyBmp", "a.bmp", [] { return ByteVector{}; }, 0, 0, "no es una imagen BMP"},

    {"HugeBmp", "a.bmp", HugeBmpHeader, 0, 0, "demasiado grande"},
    {"HugeJpeg", "a.jpg", HugeJpegHeader, 0, 0, "demasiado grande"},
    {"HugeIcon", "a.ico", HugeIconEntry, 0, 0, "demasiado grande"},

    {"UnknownExtension", "a.png", [] { return testing::MakeWithPixbuf("png", 4, 4, 0); }, 0, 0,
     "desconocido"},
};

class PictureDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PictureDecodeTest, LoadsWholePicturesAndKeepsTheOldOneOtherwise) {
  const DecodeCase& c = GetParam();
  testing::TempDir dir;
  testing::WriteBytes(dir / "old.bmp", testing::MakeBmp(2, 2, 0));
  testing::WriteBytes(dir / c.FileName, c.Bytes());
  TQRImage image(nullptr);
  image.LoadPicture(dir / "old.bmp");
  // Kept for comparison: a successful load has to put another picture in its place, a failed one
  // has to leave exactly this one.
  auto old = image.Picture;

  if (!c.Error) {
    image.LoadPicture(dir / c.FileName);
    ASSERT_NE(image.Picture, old);
    EXPECT_EQ(image.Picture->Width, c.Width);
    EXPECT_EQ(image.Picture->Height, c.Height);
    return;
  }
  try {
    image.LoadPicture(dir / c.FileName);
    FAIL() << "loaded";
  } catch (const KolvexError& e) {
    EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the prefix.
    EXPECT_EQ(std::string(e.what()).rfind("ERROR:", 0), 0u);
  }
  EXPECT_EQ(image.Picture, old);
}

// The Name of each case becomes part of the test's name, so a new one has to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureDecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A logo given again in every record is the one picture: decoded once, and
// shared by every page that shows it.
TEST(PictureDecodeSameTest, TheSamePictureAgainIsKeptAnotherOneReplacesIt) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "logo.bmp", testing::MakeBmp(5, 4, 0x0000FF));
  testing::WriteBytes(dir / "copy.bmp", testing::MakeBmp(5, 4, 0x0000FF));
  testing::WriteBytes(dir / "other.bmp", testing::MakeBmp(5, 4, 0x00FF00));
  TQRImage image(nullptr);
  image.LoadPicture(dir / "logo.bmp");
  const auto first = image.Picture;
  image.LoadPicture(dir / "logo.bmp");
  EXPECT_EQ(image.Picture, first);
  // Another path with equal bytes keeps the picture too, so the path alone cannot be what decides.
  image.LoadPicture(dir / "copy.bmp");
  EXPECT_EQ(image.Picture, first);
  // Same dimensions and file length as the logo, only the colour differs: a comparison by size
  // would wrongly keep the first picture.
  image.LoadPicture(dir / "other.bmp");
  EXPECT_NE(image.Picture, first);
  EXPECT_NE(image.Picture->Bytes, first->Bytes);
}

TEST(PictureDecodeMissingTest, MissingFileIsAnError) {
  testing::TempDir dir;
  TQRImage image(nullptr);
  EXPECT_THROW(image.LoadPicture(dir / "nothing.bmp"), KolvexError);
  EXPECT_EQ(image.Picture, nullptr);
}

}  // namespace
}  // namespace kolvex
