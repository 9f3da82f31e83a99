// The font files that the PDF writer reads and embeds: a damaged face is
// refused with the library's error; a face that is read answers for every
// character, and its subset is a face that reads again with the same glyphs.
#include <cstdint>
#include <set>
#include <span>

#include "FuzzCheck.h"
#include "render/TrueTypeFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  try {
    TrueTypeFont face(TrueTypeFont::ReadFile(std::span<const uint8_t>(data, size)), "fuzz");
    std::set<uint16_t> used;
    for (char32_t c : {U' ', U'A', U'z', U'0', U'\u00e9', U'\u00d1', U'\u20ac', U'\U0001F600'}) {
      const uint16_t glyph = face.GlyphFor(c);
      KOLVEX_FUZZ_CHECK(glyph < face.GlyphCount() || glyph == 0);
      face.Advance(glyph);
      used.insert(glyph);
    }
    const std::vector<uint8_t> subset = face.Subset(used);
    TrueTypeFont again(TrueTypeFont::ReadFile(subset), "fuzz subset");
    KOLVEX_FUZZ_CHECK(again.GlyphCount() == face.GlyphCount());
    KOLVEX_FUZZ_CHECK(again.UnitsPerEm() == face.UnitsPerEm());
    for (uint16_t glyph : used) KOLVEX_FUZZ_CHECK(again.Advance(glyph) == face.Advance(glyph));
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
  }
  return 0;
}
