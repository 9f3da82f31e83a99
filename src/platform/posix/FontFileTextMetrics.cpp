/*
 * Measures a line by adding up scaled advances read from the font's face file, and hands the whole
 * line to shaping_ as soon as one character cannot be measured alone. Measuring starts at Entry,
 * which matches a font once and keeps the result; Advance then fills that entry's slots as
 * characters turn up. Ink boxes are stored along with the advances, so a slot's box means
 * something only after Advance has run for it. These caches change during measuring without a
 * lock, so calls on one object must not overlap.
 */
#include "platform/posix/FontFileTextMetrics.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "engine/KolvexError.h"
#include "engine/Utf8.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PlainCharacters.h"
#include "platform/posix/TextUnits.h"
#include "render/TrueTypeFont.h"

namespace kolvex {
namespace {

// Opened at its end, so that tellg gives the size. A file that is missing, empty or cut short
// while reading gives no bytes at all, never a part.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes;
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
  return bytes;
}

// HarfBuzz's scaling of a vertical metric: in floats, halves rounded up.
int32_t ScaledMetric(int fontUnits, int32_t scale, int unitsPerEm) {
  const float factor = static_cast<float>(scale) / static_cast<float>(unitsPerEm);
  // Halves go up for negative values too: 2.5 gives 3, but -2.5 gives -2.
  return static_cast<int32_t>(std::floor(static_cast<float>(fontUnits) * factor + 0.5f));
}

}  // namespace

FontFileTextMetrics::FontFileTextMetrics(PangoTextMetrics& shaping) : shaping_(shaping) {}

FontFileTextMetrics::~FontFileTextMetrics() = default;

FontFileTextMetrics::FontEntry& FontFileTextMetrics::Entry(const PageFont& font) {
  // The pointer outlives a rehash of fonts_, since the map holds entries through unique_ptr and
  // none is erased here.
  if (last_ && lastFont_ == font) return *last_;
  if (std::isnan(font.SizePt)) {  // never equal to itself: one entry for all, as pango sizes it
    // A NaN key would never be found again, so each call would add another entry.
    PageFont sized = font;
    sized.SizePt = 10;
    return Entry(sized);
  }
  auto found = fonts_.find(font);
  if (found == fonts_.end()) {
    auto entry = std::make_unique<FontEntry>();
    entry->Match = MatchFontconfigFace(font);
    if (!entry->Match.File.empty())
      entry->Face = FaceOfFile(entry->Match.File, entry->Match.Index, font.Family);
    // A size a configuration made absurd is pango's to measure.
    const bool sized = entry->Match.PixelSize > 0 && entry->Match.PixelSize <= 100000;
    // Failing any of these leaves Measurable false and the font to pango, though Face may still be
    // set.
    if (entry->Face && entry->Match.Characters && !entry->Match.Transformed && sized) {
      entry->Scale = static_cast<int32_t>(entry->Match.PixelSize * kTextUnitsPerPoint);
      // Widened before the shift, which would overflow 32 bits from a scale of 32768 on. A scale
      // of 10240 with 2048 units per em gives 327680, a factor of 5.
      entry->Multiplier = (static_cast<int64_t>(entry->Scale) << 16) / entry->Face->UnitsPerEm();
      // Both tables must be sized, and the multiplier set, before the call to Advance below, which
      // uses them.
      entry->Advances.assign(plain_characters::Count(), kUnseen);
      entry->Inks.assign(plain_characters::Count(), GlyphInk{});
      // Pango's plain glyphs are those of the face that draws the space.
      entry->Measurable = Advance(*entry, U' ') != kNotPlain;
    }
    // Stored only when finished: an exception above leaves no half-made entry behind.
    found = fonts_.emplace(font, std::move(entry)).first;
  }
  lastFont_ = font;
  return *(last_ = found->second.get());
}

std::shared_ptr<const TrueTypeFont> FontFileTextMetrics::FaceOfFile(const std::string& file,
                                                                    int index,
                                                                    const std::string& family) {
  // A face that cannot be read stays null: its file is read once either way.
  auto [known, added] = files_.try_emplace({file, index});
  if (added) {
    try {
      // The key holds the whole index but the reader gets its lower 16 bits: 0x10002 reads face 2,
      // yet is kept apart from index 2.
      known->second = std::make_shared<const TrueTypeFont>(
          TrueTypeFont::ReadFile(ReadWholeFile(file), static_cast<uint32_t>(index & 0xFFFF)),
          family);
    } catch (const KolvexError&) {
    }
  }
  return known->second;
}

// Works a character out once and answers from its slot afterwards. It needs the tables and the
// face, so callers check Measurable first; Entry alone calls it earlier, to decide that flag.
int32_t FontFileTextMetrics::Advance(FontEntry& entry, char32_t codePoint) {
  const int slot = plain_characters::Slot(codePoint);
  if (slot < 0) return kNotPlain;
  int32_t& advance = entry.Advances[static_cast<std::size_t>(slot)];
  if (advance != kUnseen) return advance;
  // Written through the reference before the checks, so that each early return leaves the refusal
  // remembered.
  advance = kNotPlain;
  if (!FcCharSetHasChar(entry.Match.Characters.get(), codePoint)) return advance;
  const uint16_t glyph = entry.Face->GlyphFor(codePoint);
  if (glyph == 0) return advance;
  // HarfBuzz's: font units times a 16.16 factor, rounded.
  const auto scaled = [&entry](int units) {
    // Adding 32768, half of 65536, rounds to nearest: 3 units at a factor of 2.5 (163840) make 7.5
    // and give 8.
    return static_cast<int32_t>((static_cast<int64_t>(units) * entry.Multiplier + 32768) >> 16);
  };
  const TrueTypeFont::GlyphBox& box = entry.Face->Box(glyph);
  // A glyph without area keeps the default box, whose Left exceeds its Right; PlainInk takes that
  // as blank.
  if (box.XMax > box.XMin && box.YMax > box.YMin)  // y up in the face, down on the page
    entry.Inks[static_cast<std::size_t>(slot)] = {scaled(box.XMin), -scaled(box.YMax),
                                                  scaled(box.XMax), -scaled(box.YMin)};
  advance = scaled(static_cast<int16_t>(entry.Face->Advance(glyph)));
  return advance;
}

// Invalid UTF-8 also ends in false. By then `each` may have run for earlier characters, so callers
// must drop what they gathered. An empty line is true without a call.
template <class Each>
bool FontFileTextMetrics::EachPlainCharacter(FontEntry& entry, std::string_view utf8, Each each) {
  if (!entry.Measurable) return false;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t codePoint = static_cast<unsigned char>(utf8[i]);
    if (codePoint < 0x80)
      ++i;
    else if (!NextCodePoint(utf8, i, codePoint))
      return false;
    const int32_t advance = Advance(entry, codePoint);
    if (advance == kNotPlain) return false;
    each(codePoint, advance);
  }
  return true;
}

bool FontFileTextMetrics::PlainWidth(FontEntry& entry, std::string_view utf8, int64_t& width) {
  width = 0;
  return EachPlainCharacter(entry, utf8, [&width](char32_t, int32_t advance) { width += advance; });
}

double FontFileTextMetrics::Width(const PageFont& font, std::string_view utf8) {
  int64_t width = 0;
  if (PlainWidth(Entry(font), utf8, width)) return TextUnitsToMM(width);
  return shaping_.Width(font, utf8);
}

bool FontFileTextMetrics::PlainInk(FontEntry& entry, std::string_view utf8, PageRect& ink) {
  // The largest value is used because its negation still fits; the smallest could not be negated.
  constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
  int64_t pen = 0, left = kNone, right = -kNone, top = kNone, bottom = -kNone;
  const bool plain = EachPlainCharacter(entry, utf8, [&](char32_t codePoint, int32_t advance) {
    // The slot is valid and its box filled, because Advance accepted this character just before.
    const GlyphInk& glyph = entry.Inks[static_cast<std::size_t>(plain_characters::Slot(codePoint))];
    // Blanks add no ink but still move the pen. Two glyphs inked from 50 to 400 with an advance of
    // 500 span 50 to 900, so the ink is 850 wide, not 1000.
    if (glyph.Left <= glyph.Right) {
      left = std::min(left, pen + glyph.Left);
      right = std::max(right, pen + glyph.Right);
      top = std::min<int64_t>(top, glyph.Top);
      bottom = std::max<int64_t>(bottom, glyph.Bottom);
    }
    pen += advance;
  });
  if (!plain) return false;
  // An empty line, or one of blanks only, is still measured here, as an empty rectangle.
  if (left == kNone) {
    ink = {};
  } else {
    ink = {TextUnitsToMM(left), TextUnitsToMM(top), TextUnitsToMM(right - left),
           TextUnitsToMM(bottom - top)};
  }
  return true;
}

PageRect FontFileTextMetrics::Ink(const PageFont& font, std::string_view utf8) {
  // Underlines and strike-outs are pango's strokes, measured where they are drawn.
  PageRect ink;
  if (!(font.Style & (fsUnderline | fsStrikeOut)) && PlainInk(Entry(font), utf8, ink)) return ink;
  return shaping_.Ink(font, utf8);
}

FontMetrics FontFileTextMetrics::Metrics(const PageFont& font) {
  FontEntry& entry = Entry(font);
  if (!entry.Measurable) return shaping_.Metrics(font);
  if (!entry.HasMetrics) {
    // HarfBuzz's extents, which pango takes: OS/2's typographic ones when
    // the face asks for them, else hhea's.
    const TrueTypeFont::FaceMetrics& face = entry.Face->Metrics();
    const bool typo = face.UseTypoMetrics && face.HasTypoMetrics;
    // The absolute value makes the sign a face gives its descender irrelevant: -400 and 400 both
    // count as 400.
    const int ascent = std::abs(typo ? face.TypoAscent : face.Ascent);
    const int descent = std::abs(typo ? face.TypoDescent : face.Descent);
    const int upem = entry.Face->UnitsPerEm();
    entry.Metrics.AscentMM = TextUnitsToMM(ScaledMetric(ascent, entry.Scale, upem));
    // Scaled as a negative number and turned back, so a half rounds the other way than in the
    // ascent: 2.5 gives 2 here and 3 there.
    entry.Metrics.DescentMM = TextUnitsToMM(-ScaledMetric(-descent, entry.Scale, upem));
    // As GDI's text height: ascent and descent, no external leading.
    entry.Metrics.LineHeightMM = entry.Metrics.AscentMM + entry.Metrics.DescentMM;
    entry.Metrics.InkAboveMM = TextUnitsToMM(ScaledMetric(face.YMax, entry.Scale, upem));
    entry.Metrics.InkBelowMM = TextUnitsToMM(-ScaledMetric(face.YMin, entry.Scale, upem));
    // Only a negative bearing reaches past the origin: -120 gives 120 units of overhang, 30 gives
    // none.
    entry.Metrics.InkLeftMM =
        TextUnitsToMM(ScaledMetric(std::max(0, -face.MinLeftBearing), entry.Scale, upem));
    entry.Metrics.InkRightMM =
        TextUnitsToMM(ScaledMetric(std::max(0, -face.MinRightBearing), entry.Scale, upem));
    entry.HasMetrics = true;
  }
  return entry.Metrics;
}

void FontFileTextMetrics::Advances(const PageFont& font, std::u16string_view text,
                                   std::vector<double>& out) {
  FontEntry& entry = Entry(font);
  out.resize(text.size());  // one advance a unit, the second of a pair 0
  bool plain = entry.Measurable;
  for (std::size_t u = 0; plain && u < text.size(); ++u) {
    char32_t c;
    const std::size_t taken = Utf16CodePoint(text, u, c);
    const int32_t advance = Advance(entry, c);
    plain = advance != kNotPlain;
    // For a refused character this value means nothing; the loop ends and shaping_ is asked for
    // the whole line.
    out[u] = TextUnitsToMM(advance);
    // With a pair at units 3 and 4, out[3] gets the advance, out[4] gets 0 and the loop goes on at
    // 5.
    if (taken == 2) out[++u] = 0;
  }
  if (!plain) shaping_.Advances(font, text, out);
}

// On false, file and index are left as the caller had them.
bool FontFileTextMetrics::FaceFile(const PageFont& font, std::string& file, int& index) {
  const FontconfigFace& match = Entry(font).Match;
  if (match.File.empty()) return false;
  file = match.File;
  index = match.Index & 0xFFFF;  // the upper bits name a variable face's instance
  return true;
}

std::string FontFileTextMetrics::ResolvedFamily(const PageFont& font) {
  return Entry(font).Match.Family;
}

std::string FontFileTextMetrics::StandIn(const PageFont& font) {
  const FontconfigFace& match = Entry(font).Match;
  return match.StandIn ? match.Family : std::string();
}

// A face returned here does not mean that lines are measured from it: a transformed one has a
// face, yet pango measures it.
std::shared_ptr<const TrueTypeFont> FontFileTextMetrics::Face(const PageFont& font) {
  return Entry(font).Face;
}

}  // namespace kolvex
