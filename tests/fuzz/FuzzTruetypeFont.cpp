// The font files (.ttf, and faces of .ttc collections) that the PDF writer
// reads and embeds: a damaged face is refused with the library's error; a
// face that is read answers for every character, and its subset is a face
// that reads again with the same glyphs.
#include <cstdint>
#include <set>
#include <span>

#include "FuzzCheck.h"
#include "render/TrueTypeFont.h"

namespace {

void ReadFace(std::span<const uint8_t> file, uint32_t index) {
  using namespace kolvex;
  TrueTypeFont face(TrueTypeFont::ReadFile(file, index), "fuzz");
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  const std::span<const uint8_t> file(data, size);
  // The first face, and the second of a collection (.ttc).
  const bool collection =
      size >= 4 && data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f';
  for (uint32_t index = 0; index < (collection ? 2u : 1u); ++index) {
    try {
      ReadFace(file, index);
    } catch (const KolvexError& e) {
      fuzz::CheckError(e);
    }
  }
  return 0;
}
