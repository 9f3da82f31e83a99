#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kolvex {

// One TrueType face as a PDF file embeds it: the glyph of a character, its
// advance, the face's metrics, and the face again with only the glyphs a
// document uses. Every read is bounds-checked; a damaged face throws
// KolvexError instead of being embedded.
class TrueTypeFont {
 public:
  using Tables = std::map<uint32_t, std::vector<uint8_t>>;  // by tag, as the face stores them

  static constexpr uint32_t Tag(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3]));
  }

  // `name` is only for messages.
  TrueTypeFont(Tables tables, std::string name);
  // The tables of a .ttf file, or of face `index` of a .ttc collection.
  // Throws KolvexError for anything else (a CFF-flavoured .otf among them).
  static Tables ReadFile(std::span<const uint8_t> file, uint32_t index = 0);

  uint16_t GlyphCount() const { return glyphCount_; }
  int UnitsPerEm() const { return unitsPerEm_; }
  // 0 (the missing glyph) for a character the face has not.
  uint16_t GlyphFor(char32_t c) const;
  int Advance(uint16_t glyph) const;  // font units

  struct FaceMetrics {
    int Ascent = 0, Descent = 0, CapHeight = 0;  // font units, descent negative; from hhea
    // OS/2's typographic ascent and descent, and whether the face asks for them.
    int TypoAscent = 0, TypoDescent = 0;
    bool HasTypoMetrics = false, UseTypoMetrics = false;
    int XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    // hhea's least side bearings: negative where a glyph reaches left of its
    // origin or right of its advance.
    int MinLeftBearing = 0, MinRightBearing = 0;
    double ItalicAngle = 0;
    int UnderlinePosition = 0, UnderlineThickness = 0;
    int StrikeoutPosition = 0, StrikeoutSize = 0;
    bool FixedPitch = false;
    bool Bold = false, Italic = false;
  };
  const FaceMetrics& Metrics() const { return metrics_; }

  // The box of a glyph's outline in font units, y up; empty (all 0) for a
  // glyph that draws nothing. The face's box for a glyph it cannot read.
  struct GlyphBox {
    int16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  };
  const GlyphBox& Box(uint16_t glyph) const { return boxes_[glyph < boxes_.size() ? glyph : 0]; }
  // From the name table; letters, digits and hyphens only.
  const std::string& PostScriptName() const { return postScriptName_; }

  // A complete face that draws the glyphs given (and the glyphs they are
  // made of) under their own numbers; every other glyph is empty.
  std::vector<uint8_t> Subset(const std::set<uint16_t>& glyphs) const;

 private:
  const std::vector<uint8_t>& Table(uint32_t tag) const;
  const std::vector<uint8_t>* FindTable(uint32_t tag) const;
  void ReadCharacterMap();
  void ReadNames();
  void ReadBoxes();  // and the advances
  // Where a glyph's outline lies in the glyf table.
  std::pair<uint32_t, uint32_t> GlyphRange(uint16_t glyph) const;

  Tables tables_;
  std::string name_;
  uint16_t glyphCount_ = 0;
  int unitsPerEm_ = 1000;
  bool longLoca_ = false;
  uint16_t horizontalMetrics_ = 0;
  FaceMetrics metrics_;
  std::string postScriptName_;
  // The chosen cmap subtable: format 4 or 12, offset into the cmap table.
  uint16_t cmapFormat_ = 0;
  uint32_t cmapOffset_ = 0;
  bool symbolCmap_ = false;
  std::vector<GlyphBox> boxes_;     // by glyph
  std::vector<uint16_t> advances_;  // by glyph, as hmtx holds them
};

}  // namespace kolvex
