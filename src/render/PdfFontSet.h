#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kolvex {

class PdfObjectWriter;
class TrueTypeFont;

// The faces a document's texts use, each embedded once at the end as a
// subset of the glyphs shown, with the widths and the map back to Unicode
// that text extraction and search need.
class PdfFontSet {
 public:
  explicit PdfFontSet(PdfObjectWriter& writer) : writer_(writer) {}

  // The face's place in the set, for Glyph and ResourceName.
  std::size_t Slot(const std::shared_ptr<const TrueTypeFont>& face);
  // The resource name (F1, F2...) of the face in the slot.
  const std::string& ResourceName(std::size_t slot) const { return fonts_[slot].Name; }
  // The glyph that shows the character, recorded as shown; no search for
  // a character of the basic plane seen before.
  uint16_t Glyph(std::size_t slot, char32_t c) {
    Embedded& font = fonts_[slot];
    if (c < kCachedCharacters) {
      uint32_t& cached = font.GlyphOfChar[c];
      if (cached == kUnknown) cached = Record(font, c);
      return static_cast<uint16_t>(cached);
    }
    return static_cast<uint16_t>(Record(font, c));
  }
  // "/F1 5 0 R /F2 9 0 R": the entries of a /Font resource dictionary.
  std::string ResourceEntries() const;
  // Writes every face's objects; throws KolvexError.
  void WriteAll();

 private:
  static constexpr char32_t kCachedCharacters = 0x10000;
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  struct Embedded {
    std::shared_ptr<const TrueTypeFont> Face;
    std::string Name;
    int Object = 0;
    std::vector<char32_t> CharOfGlyph;  // by glyph: the first character shown with it, 0 if none
    std::vector<uint32_t> GlyphOfChar;  // by character of the basic plane; kUnknown until seen
  };
  uint32_t Record(Embedded& font, char32_t c);
  void Write(const Embedded& font, int index);

  PdfObjectWriter& writer_;
  std::vector<Embedded> fonts_;
  std::map<const TrueTypeFont*, std::size_t> byFace_;
};

}  // namespace kolvex
