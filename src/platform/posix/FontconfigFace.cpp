#include "platform/posix/FontconfigFace.h"

#include <mutex>

#include "platform/posix/TextUnits.h"

namespace kolvex {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string StringOf(const FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

bool TrueOf(const FcPattern* pattern, const char* object) {
  FcBool value = FcFalse;
  return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch && value == FcTrue;
}

// What pango 1.50 puts into the pattern of a font description, with its
// context's settings: 72 dpi, Spanish, hinting off.
Pattern PangoPattern(const PageFont& font) {
  const double size = static_cast<double>(TextUnitsOfSize(font.SizePt)) / kTextUnitsPerPoint;
  Pattern pattern(FcPatternCreate());
  FcPattern* p = pattern.get();
  FcPatternAddDouble(p, FC_WEIGHT, (font.Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, (font.Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(p, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(p, FC_VARIABLE, FcDontCare);
  FcPatternAddDouble(p, FC_DPI, 72);
  FcPatternAddDouble(p, FC_SIZE, size);
  FcPatternAddDouble(p, FC_PIXEL_SIZE, size);
  // A family list is split at its commas, as pango splits it.
  std::size_t start = 0;
  do {
    const std::size_t comma = font.Family.find(',', start);
    const std::string family = font.Family.substr(start, comma - start);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    start = comma == std::string::npos ? comma : comma + 1;
  } while (start != std::string::npos);
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("es"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  // cairo's font options of pango's context: hinting off.
  FcValue set;
  if (FcPatternGet(p, FC_HINTING, 0, &set) == FcResultNoMatch)
    FcPatternAddBool(p, FC_HINTING, FcFalse);
  if (FcPatternGet(p, FC_HINT_STYLE, 0, &set) == FcResultNoMatch)
    FcPatternAddInteger(p, FC_HINT_STYLE, FC_HINT_NONE);
  FcDefaultSubstitute(p);
  return pattern;
}

// Pango draws only what HarfBuzz reads: TrueType and CFF faces, no Type 1.
bool PangoDraws(const FcPattern* pattern) {
  const std::string format = StringOf(pattern, FC_FONTFORMAT);
  return format == "TrueType" || format == "CFF";
}

// The best face pango can draw, as pango picks it: fontconfig's match, or
// else the first of its sorted faces that pango can draw.
Pattern PangosChoice(FcPattern* wanted) {
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, wanted, &result));
  if (match && PangoDraws(match.get())) return match;
  FcFontSet* sorted = FcFontSort(nullptr, wanted, FcFalse, nullptr, &result);
  Pattern chosen;
  for (int i = 0; sorted && i < sorted->nfont && !chosen; ++i)
    if (PangoDraws(sorted->fonts[i]))
      chosen.reset(FcFontRenderPrepare(nullptr, wanted, sorted->fonts[i]));
  if (sorted) FcFontSetDestroy(sorted);
  return chosen;
}

bool IsGeneric(const FcChar8* family) {
  for (const char* generic : {"sans-serif", "sans", "serif", "monospace", "mono", "system-ui",
                              "cursive", "fantasy", "emoji", "math"})
    if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(generic)) == 0) return true;
  return false;
}

// As fontconfig compares family names: blanks and letter case do not count.
bool SameFamily(const FcChar8* a, const FcChar8* b) {
  for (;;) {
    while (*a == ' ') ++a;
    while (*b == ' ') ++b;
    if (!*a || !*b) return *a == *b;
    if (FcToLower(*a) != FcToLower(*b)) return false;
    ++a, ++b;
  }
}

// The asked families are bound strongly, and so are the aliases that the
// configuration gives as their equals; what it adds to fall back on is weak.
bool StandsIn(const FcPattern* wanted, const FcPattern* match) {
  FcValue asked;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(wanted, FC_FAMILY, i, &asked, &binding) == FcResultMatch;
       ++i) {
    if (asked.type != FcTypeString || binding == FcValueBindingWeak) continue;
    if (IsGeneric(asked.u.s)) return false;
    FcChar8* family = nullptr;
    for (int j = 0; FcPatternGetString(match, FC_FAMILY, j, &family) == FcResultMatch; ++j)
      if (SameFamily(asked.u.s, family)) return false;
  }
  return true;
}

}  // namespace

FontconfigFace MatchFontconfigFace(const PageFont& font) {
  FontconfigFace face;
  // fontconfig's default configuration is shared with pango, which sets it
  // up on a thread of its own; one question at a time from here.
  static std::mutex lock;
  std::lock_guard guard(lock);
  Pattern wanted = PangoPattern(font);
  Pattern match = PangosChoice(wanted.get());
  if (!match) return face;
  const FcPattern* m = match.get();
  face.File = StringOf(m, FC_FILE);
  face.Family = StringOf(m, FC_FAMILY);
  face.StandIn = StandsIn(wanted.get(), m);
  if (FcPatternGetInteger(m, FC_INDEX, 0, &face.Index) != FcResultMatch) face.Index = 0;
  if (FcPatternGetDouble(m, FC_PIXEL_SIZE, 0, &face.PixelSize) != FcResultMatch)
    face.PixelSize = static_cast<double>(TextUnitsOfSize(font.SizePt)) / kTextUnitsPerPoint;
  FcMatrix* matrix = nullptr;
  const bool skewed = FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
                      (matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1);
  face.Transformed =
      skewed || TrueOf(m, FC_EMBOLDEN) || TrueOf(m, FC_VARIABLE) || (face.Index >> 16) != 0;
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(m, FC_CHARSET, 0, &characters) == FcResultMatch && characters)
    face.Characters.reset(FcCharSetCopy(characters), FcCharSetDestroy);
  return face;
}

}  // namespace kolvex
