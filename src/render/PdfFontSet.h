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

  // The resource name (F1, F2...) of the face.
  const std::string& Name(const std::shared_ptr<const TrueTypeFont>& face);
  // Records that the glyph is shown for the character.
  void Use(const TrueTypeFont& face, uint16_t glyph, char32_t c);
  // "/F1 5 0 R /F2 9 0 R": the entries of a /Font resource dictionary.
  std::string ResourceEntries() const;
  // Writes every face's objects; throws KolvexError.
  void WriteAll();

 private:
  struct Embedded {
    std::shared_ptr<const TrueTypeFont> Face;
    std::string Name;
    int Object = 0;
    std::map<uint16_t, char32_t> Glyphs;
  };
  void Write(const Embedded& font, int index);

  PdfObjectWriter& writer_;
  std::vector<Embedded> fonts_;
  std::map<const TrueTypeFont*, std::size_t> byFace_;
};

}  // namespace kolvex
