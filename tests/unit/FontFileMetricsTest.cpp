// Text measured from the face files must be what pango measures, to the
// unit, for every face of the system: the layout of a PDF (measured from the
// files) and of a PNG or the preview (measured by pango) are the same.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LineSamples.h"
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PlainCharacters.h"

namespace kolvex {
namespace {

// Every family the system lists, and names that reach them through aliases.
std::vector<std::string> Families() {
  std::set<std::string> names = {"Arial",     "Times New Roman", "Courier New",
                                 "Helvetica", "sans-serif",      "serif",
                                 "monospace", "Sin Tal Fuente",  "Arial,DejaVu Sans"};
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcPattern* any = FcPatternCreate();
  FcFontSet* set = FcFontList(nullptr, any, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      names.insert(reinterpret_cast<const char*>(family));
  }
  if (set) FcFontSetDestroy(set);
  FcPatternDestroy(any);
  FcObjectSetDestroy(objects);
  return {names.begin(), names.end()};
}

std::string Describe(const PageFont& font) {
  return font.Family + " " + std::to_string(font.SizePt) + " style " + std::to_string(font.Style);
}

void ExpectSameFont(FontFileTextMetrics& files, PangoTextMetrics& pango, const PageFont& font) {
  std::string fileOfFiles, fileOfPango;
  int indexOfFiles = -1, indexOfPango = -1;
  ASSERT_EQ(files.FaceFile(font, fileOfFiles, indexOfFiles),
            pango.FaceFile(font, fileOfPango, indexOfPango));
  EXPECT_EQ(fileOfFiles, fileOfPango);
  EXPECT_EQ(indexOfFiles, indexOfPango);
  EXPECT_EQ(files.ResolvedFamily(font), pango.ResolvedFamily(font));
  const FontMetrics a = files.Metrics(font), b = pango.Metrics(font);
  EXPECT_EQ(a.AscentMM, b.AscentMM);
  EXPECT_EQ(a.DescentMM, b.DescentMM);
  EXPECT_EQ(a.LineHeightMM, b.LineHeightMM);
  // The face's box, scaled in floating point by one and in whole units by the other.
  constexpr double kBoxRounding = 0.002;
  EXPECT_NEAR(a.InkAboveMM, b.InkAboveMM, kBoxRounding);
  EXPECT_NEAR(a.InkBelowMM, b.InkBelowMM, kBoxRounding);
  EXPECT_NEAR(a.InkLeftMM, b.InkLeftMM, kBoxRounding);
  EXPECT_NEAR(a.InkRightMM, b.InkRightMM, kBoxRounding);
}

// The ink the cut warnings judge by, against what pango draws: the face's
// glyph boxes are cairo's to its rounding of a 64th of a point.
void ExpectSameInk(FontFileTextMetrics& files, PangoTextMetrics& pango, const PageFont& font,
                   const char* text) {
  constexpr double kRounding = 0.01;
  const PageRect a = files.Ink(font, text), b = pango.Ink(font, text);
  EXPECT_NEAR(a.X, b.X, kRounding) << text;
  EXPECT_NEAR(a.Y, b.Y, kRounding) << text;
  EXPECT_NEAR(a.X + a.W, b.X + b.W, kRounding) << text;
  EXPECT_NEAR(a.Y + a.H, b.Y + b.H, kRounding) << text;
}

TEST(FontFileMetricsTest, EveryFaceMeasuresAsPangoMeasuresIt) {
  PangoTextMetrics pango;
  FontFileTextMetrics files(pango);
  int fromFiles = 0, fonts = 0;
  for (const std::string& family : Families()) {
    for (int style : {0, int(fsBold), int(fsItalic), fsBold | fsItalic}) {
      // Every style at one size; other sizes round differently.
      for (double size : {10.5, 7.0, 36.0}) {
        if (style != 0 && size != 10.5) continue;
        const PageFont font{family, size, static_cast<uint8_t>(style)};
        SCOPED_TRACE(Describe(font));
        ++fonts;
        fromFiles += files.FromFaceFile(font);
        ExpectSameFont(files, pango, font);
        for (const char* text : kPlainTexts) {
          EXPECT_EQ(files.Width(font, text), pango.Width(font, text)) << text;
          ExpectSameInk(files, pango, font, text);
        }
        for (const char* text : kShapedTexts) {
          EXPECT_EQ(files.Width(font, text), pango.Width(font, text)) << text;
          ExpectSameInk(files, pango, font, text);
        }
      }
    }
  }
  // Not measured by pango throughout: the TrueType faces are read from their files.
  EXPECT_GT(fromFiles, fonts / 3);
  for (const char* family : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans"})
    EXPECT_TRUE(files.FromFaceFile({family, 9, 0})) << family;
}

// Each plain character alone, in the faces a document most often gets, and
// sizes beyond what fonts are drawn at (clamped alike).
TEST(FontFileMetricsTest, EveryPlainCharacterHasPangosAdvance) {
  PangoTextMetrics pango;
  FontFileTextMetrics files(pango);
  const PageFont fonts[] = {
      {"Arial", 9, 0},        {"Arial", 14, fsBold},   {"Times New Roman", 8.5, fsItalic},
      {"DejaVu Sans", 11, 0}, {"Courier New", 0.2, 0}, {"DejaVu Serif", 5000, fsBold}};
  for (const PageFont& font : fonts) {
    SCOPED_TRACE(Describe(font));
    ExpectSameFont(files, pango, font);
    std::u16string units;
    std::vector<double> a, b;
    for (char32_t c = 0x20; c < 0x2150; ++c) {
      if (plain_characters::Slot(c) < 0) continue;
      char utf8[4];
      const std::size_t n = c < 0x80    ? (utf8[0] = static_cast<char>(c), 1)
                            : c < 0x800 ? (utf8[0] = static_cast<char>(0xC0 | (c >> 6)),
                                           utf8[1] = static_cast<char>(0x80 | (c & 0x3F)), 2)
                                        : (utf8[0] = static_cast<char>(0xE0 | (c >> 12)),
                                           utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                           utf8[2] = static_cast<char>(0x80 | (c & 0x3F)), 3);
      const std::string_view text(utf8, n);
      EXPECT_EQ(files.Width(font, text), pango.Width(font, text)) << "U+" << std::hex << +c;
      units.push_back(static_cast<char16_t>(c));
    }
    files.Advances(font, units, a);
    pango.Advances(font, units, b);
    EXPECT_EQ(a, b);
  }
}

}  // namespace
}  // namespace kolvex
