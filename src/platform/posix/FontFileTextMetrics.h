#pragma once
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/TextMetrics.h"
#include "platform/posix/FontconfigFace.h"

namespace kolvex {

class PangoTextMetrics;
class TrueTypeFont;

// Text measured from the face file fontconfig gives for a font, without
// pango: a PDF of plain text never loads pango, cairo or GLib. It measures
// what pango measures, to the unit: the same face, the same plain
// characters (PlainCharacters.h) taken from it, and the advances and extents
// HarfBuzz gives pango, scaled as HarfBuzz scales them. Any other line, and
// every font whose face is not a plain TrueType file (a CFF .otf, a face
// drawn bolder or slanted, a variable face), is measured by pango.
class FontFileTextMetrics : public TextMetrics {
 public:
  // `shaping` measures what this cannot; it is loaded only then.
  explicit FontFileTextMetrics(PangoTextMetrics& shaping);
  ~FontFileTextMetrics() override;
  FontFileTextMetrics(const FontFileTextMetrics&) = delete;
  FontFileTextMetrics& operator=(const FontFileTextMetrics&) = delete;

  FontMetrics Metrics(const PageFont& font) override;
  double Width(const PageFont& font, std::string_view utf8) override;
  std::string StandIn(const PageFont& font) override;
  // From the boxes of the face's glyph outlines, as cairo draws them unhinted.
  PageRect Ink(const PageFont& font, std::string_view utf8) override;

  // The advance of each UTF-16 unit of the line as Width measures it, in
  // millimetres; the second unit of a surrogate pair gets 0.
  void Advances(const PageFont& font, std::u16string_view text, std::vector<double>& out);

  // The face fontconfig gives for the font; false when it gives none.
  bool FaceFile(const PageFont& font, std::string& file, int& index);
  // Its family name; empty when there is none.
  std::string ResolvedFamily(const PageFont& font);
  // The face read from its file, shared by every font drawn with it; null
  // when it is not a TrueType face that can be read.
  std::shared_ptr<const TrueTypeFont> Face(const PageFont& font);

  // The face of a file, read once however many fonts share it; null when it
  // is not a TrueType face that can be read. `family` is for messages.
  std::shared_ptr<const TrueTypeFont> FaceOfFile(const std::string& file, int index,
                                                 const std::string& family);

  // True when plain lines of the font are measured from its file.
  bool FromFaceFile(const PageFont& font) { return Entry(font).Measurable; }

  PangoTextMetrics& Shaping() { return shaping_; }

 private:
  static constexpr int32_t kUnseen = INT32_MIN, kNotPlain = INT32_MIN + 1;

  // A glyph's box in text units from its origin, y down; Left > Right for a blank.
  struct GlyphInk {
    int32_t Left = 1, Top = 0, Right = 0, Bottom = 0;
  };

  struct FontEntry {
    FontconfigFace Match;
    std::shared_ptr<const TrueTypeFont> Face;
    bool Measurable = false;  // false: every line of the font is pango's
    int32_t Scale = 0;        // HarfBuzz's, in text units per em
    int64_t Multiplier = 0;   // HarfBuzz's 16.16 factor from font units
    bool HasMetrics = false;
    FontMetrics Metrics;
    std::vector<int32_t> Advances;  // text units, by plain slot; kUnseen, kNotPlain
    std::vector<GlyphInk> Inks;     // by plain slot, once its advance is known
  };

  FontEntry& Entry(const PageFont& font);
  // The code point's advance in text units, or kNotPlain.
  int32_t Advance(FontEntry& entry, char32_t codePoint);
  // Calls each(codePoint, advance) for every character of the line, while
  // the face measures each alone; false at the first it does not.
  template <class Each>
  bool EachPlainCharacter(FontEntry& entry, std::string_view utf8, Each each);
  // The line's width in text units; false when pango must measure it.
  bool PlainWidth(FontEntry& entry, std::string_view utf8, int64_t& width);
  // The line's ink in text units; false when pango must measure it.
  bool PlainInk(FontEntry& entry, std::string_view utf8, PageRect& ink);

  PangoTextMetrics& shaping_;
  std::unordered_map<PageFont, std::unique_ptr<FontEntry>, PageFontHash> fonts_;
  FontEntry* last_ = nullptr;  // lines come in runs of one font
  PageFont lastFont_;
  std::map<std::pair<std::string, int>, std::shared_ptr<const TrueTypeFont>> files_;
};

}  // namespace kolvex
