/*
 * Collects the characters drawn with each face and at the end embeds the face with the glyphs they
 * use. A face first gets a slot with a resource name and an object number, which pages can rely on
 * while the font is still unwritten. Recording a character marks its glyph, and the marks decide
 * the subset, the widths and the table that turns glyphs back into text. Writing must therefore
 * wait until the last text is recorded.
 */
#include "render/PdfFontSet.h"

#include <cstdio>
#include <set>

#include "engine/Utf8.h"
#include "render/PdfObjectWriter.h"
#include "render/TrueTypeFont.h"

namespace kolvex {
namespace {

// Font units scaled to the thousandths of an em that PDF metrics are in.
std::string Thousandths(const TrueTypeFont& face, int units) {
  // 1024 units in a face of 2048 to the em become 500.
  std::string out;
  AppendPdfNumber(out, units * 1000.0 / face.UnitsPerEm());
  return out;
}

// Fills from the last digit back, so 0x41 gives 0041. Bits above the low 16 are dropped.
std::string Hex16(uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) out[i] = kHex[v & 0xF];
  return out;
}

// Six capital letters that set a subset apart from the whole face and from
// other subsets of it.
std::string SubsetTag(int index) {
  // Counts in base 26 from the right: index 0 gives KVXAAA, 1 gives KVXAAB and 27 gives KVXABB.
  // Tags repeat after 17576 fonts.
  std::string tag = "KVXAAA";
  for (int i = 5; i >= 3 && index > 0; --i, index /= 26)
    tag[i] = static_cast<char>('A' + index % 26);
  return tag;
}

// Builds the CMap that lets a reader copy and search text, from glyph numbers to UTF-16.
// Characters beyond U+FFFF take a surrogate pair: glyph 3 for U+1F600 gives 0003 and D83DDE00.
std::string ToUnicode(const std::vector<char32_t>& charOfGlyph) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::u16string units;
  std::size_t glyph = 0;
  while (glyph < charOfGlyph.size()) {
    std::size_t n = 0;
    std::string block;
    // A bfchar block may hold at most 100 entries, so 250 used glyphs make blocks of 100, 100 and
    // 50. Unused glyphs do not count.
    for (; glyph < charOfGlyph.size() && n < 100; ++glyph) {
      if (!charOfGlyph[glyph]) continue;
      units.clear();
      AppendUtf16(charOfGlyph[glyph], units);
      std::string text;
      for (char16_t unit : units) text += Hex16(unit);
      block.append("<")
          .append(Hex16(static_cast<uint32_t>(glyph)))
          .append("> <")
          .append(text)
          .append(">\n");
      ++n;
    }
    if (n == 0) break;
    out += std::to_string(n) + " beginbfchar\n" + block + "endbfchar\n";
  }
  return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

std::size_t PdfFontSet::Slot(const std::shared_ptr<const TrueTypeFont>& face) {
  auto found = byFace_.find(face.get());
  if (found != byFace_.end()) return found->second;
  Embedded font;
  font.CharOfGlyph.assign(face->GlyphCount(), 0);
  font.GlyphOfChar.assign(kCachedCharacters, kUnknown);
  // Shared ownership keeps the face alive, so its address, the key in the map, cannot pass to
  // another face.
  font.Face = face;
  char name[24];
  std::snprintf(name, sizeof name, "F%u", static_cast<unsigned>(fonts_.size() + 1));
  font.Name = name;
  font.Object = writer_.Reserve();
  byFace_[face.get()] = fonts_.size();
  fonts_.push_back(std::move(font));
  return fonts_.size() - 1;
}

uint32_t PdfFontSet::Record(Embedded& font, char32_t c) {
  const uint16_t glyph = font.Face->GlyphFor(c);
  // The first character drawn with a glyph keeps it: if a space and a no-break space share one,
  // both are copied as whichever came first. Zero marks an unused glyph.
  if (glyph < font.CharOfGlyph.size() && !font.CharOfGlyph[glyph]) font.CharOfGlyph[glyph] = c;
  return glyph;
}

std::string PdfFontSet::ResourceEntries() const {
  std::string out;
  for (const Embedded& font : fonts_)
    out += "/" + font.Name + " " + std::to_string(font.Object) + " 0 R ";
  return out;
}

void PdfFontSet::WriteAll() {
  for (std::size_t i = 0; i < fonts_.size(); ++i) Write(fonts_[i], static_cast<int>(i));
}

void PdfFontSet::Write(const Embedded& font, int index) {
  const TrueTypeFont& face = *font.Face;
  const TrueTypeFont::FaceMetrics& m = face.Metrics();
  std::set<uint16_t> glyphs;
  for (std::size_t glyph = 0; glyph < font.CharOfGlyph.size(); ++glyph)
    if (font.CharOfGlyph[glyph]) glyphs.insert(static_cast<uint16_t>(glyph));
  const std::vector<uint8_t> subset = face.Subset(glyphs);

  const int file = writer_.Reserve(), descriptor = writer_.Reserve();
  const int cidFont = writer_.Reserve(), toUnicode = writer_.Reserve();
  const std::string baseName = SubsetTag(index) + "+" + face.PostScriptName();
  writer_.Stream(file, "/Length1 " + std::to_string(subset.size()), subset);

  // A fixed-pitch italic face ends up with 32 + 1 + 64 = 97.
  int flags = 32;  // nonsymbolic
  if (m.FixedPitch) flags |= 1;
  if (m.Italic || m.ItalicAngle != 0) flags |= 64;
  std::string italic;
  AppendPdfNumber(italic, m.ItalicAngle);
  writer_.Object(descriptor,
                 "<</Type /FontDescriptor /FontName /" + baseName + " /Flags " +
                     std::to_string(flags) + " /FontBBox [" + Thousandths(face, m.XMin) + " " +
                     Thousandths(face, m.YMin) + " " + Thousandths(face, m.XMax) + " " +
                     Thousandths(face, m.YMax) + "] /ItalicAngle " + italic + " /Ascent " +
                     Thousandths(face, m.Ascent) + " /Descent " + Thousandths(face, m.Descent) +
                     " /CapHeight " + Thousandths(face, m.CapHeight) + " /StemV " +
                     (m.Bold ? "120" : "80") + " /FontFile2 " + std::to_string(file) + " 0 R>>");

  // One entry per used glyph, such as 36 [667]; glyphs not listed take /DW, here the width of
  // glyph 0.
  std::string widths = "[";
  for (uint16_t glyph : glyphs)
    widths += std::to_string(glyph) + " [" + Thousandths(face, face.Advance(glyph)) + "] ";
  widths += "]";
  // With Identity-H and an identity CIDToGIDMap, the two-byte codes in page text are glyph
  // numbers, so the subset has to keep the numbering of the whole face.
  writer_.Object(cidFont,
                 "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName +
                     " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                     " /FontDescriptor " +
                     std::to_string(descriptor) + " 0 R /DW " + Thousandths(face, face.Advance(0)) +
                     " /W " + widths + " /CIDToGIDMap /Identity>>");
  writer_.Stream(toUnicode, "", ToUnicode(font.CharOfGlyph));
  // Goes under the number reserved in Slot, which the resource entries name.
  writer_.Object(font.Object, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseName +
                                  " /Encoding /Identity-H /DescendantFonts [" +
                                  std::to_string(cidFont) + " 0 R] /ToUnicode " +
                                  std::to_string(toUnicode) + " 0 R>>");
}

}  // namespace kolvex
