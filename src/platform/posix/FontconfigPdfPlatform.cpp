/*
 * Supplies the PDF writer with font faces, advances and decoded pictures. Layout and writer share
 * one metrics object: Metrics returns it, Advances forwards to it, and Face asks it first. Face
 * looks at the entry used last, then the map, then the metrics, and turns to a fontconfig search
 * of its own when those give no face. RgbRows leaves decoding to a child process and checks the
 * size of what comes back.
 */
#include "platform/posix/FontconfigPdfPlatform.h"

#include <fontconfig/fontconfig.h>

#include "engine/KolvexError.h"
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/PictureDecoderProcess.h"
#include "render/TrueTypeFont.h"

namespace kolvex {
namespace {

// The TrueType face fontconfig matches for the family and style; false when
// it has none.
bool TrueTypeMatch(const std::string& family, uint8_t style, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcPatternAddInteger(pattern, FC_WEIGHT, (style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // Only TrueType faces are candidates, not merely preferred ones.
  FcResult result;
  // The list comes ordered from best match to worst, so the first TrueType entry is the closest
  // one.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
    FcChar8* format = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetString(sorted->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string(reinterpret_cast<const char*>(format)) != "TrueType" ||
        FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
      continue;
    // The path belongs to a pattern in the set, so it is copied into the string before the set is
    // destroyed.
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    found = true;
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

TextMetrics& FontconfigPdfPlatform::Metrics() { return metrics_; }

std::shared_ptr<const TrueTypeFont> FontconfigPdfPlatform::Face(const PageFont& font) {
  // Other style bits are dropped, so fonts that differ only in those bits or in size share one
  // entry.
  const uint8_t style = static_cast<uint8_t>(font.Style & (fsBold | fsItalic));
  // Texts come in runs of one font.
  if (last_ && last_->first.second == style && last_->first.first == font.Family)
    return last_->second;
  const auto key = std::make_pair(font.Family, style);
  auto found = faces_.find(key);
  if (found != faces_.end()) {
    last_ = &*found;
    return found->second;
  }
  std::string file;
  int index = 0;
  // Both fallbacks below are guarded by `!face`, so sans-serif is tried when the family has no
  // TrueType match and also when the matched file gives no face.
  std::shared_ptr<const TrueTypeFont> face = metrics_.Face(font);
  // Not TrueType (or not readable): the same family's TrueType face, else
  // the sans-serif one.
  for (const std::string& family : {metrics_.ResolvedFamily(font), std::string("sans-serif")})
    if (!face && TrueTypeMatch(family, key.second, file, index))
      face = metrics_.FaceOfFile(file, index, font.Family);
  // A null face is stored too, so a failed search is not repeated. Inserting into a std::map moves
  // no existing element, which keeps `last_` valid as the map grows.
  last_ = &*faces_.emplace(key, face).first;
  return face;
}

void FontconfigPdfPlatform::Advances(const PageFont& font, std::u16string_view text,
                                     std::vector<double>& out) {
  metrics_.Advances(font, text, out);
}

std::vector<uint8_t> FontconfigPdfPlatform::RgbRows(const TPicture& picture, int width,
                                                    int height) {
  DecodedPicture decoded;
  try {
    decoded = DecodeInChildProcess(picture, DecodeSize{DecodeRule::Exact, width, height},
                                   PixelForm::RgbOverWhite);
  } catch (const KolvexError& e) {
    throw KolvexError(DamagedPictureText("", e.what()));
  }
  // The returned bytes carry no dimensions, so a picture of another size is refused here rather
  // than read with the wrong row length.
  if (decoded.Width != width || decoded.Height != height)
    throw KolvexError("ERROR: No se pudo dibujar una imagen del PDF");
  // A member of a local is not moved implicitly; without std::move the whole pixel buffer would be
  // copied.
  return std::move(decoded.Rgb);
}

}  // namespace kolvex
