/*
 * Supplies the PDF writer with font tables, text widths and picture pixels taken from GDI. Face
 * looks in its cache first and has ReadFace select the font into a memory DC, kept as long as the
 * object, and copy its tables out. Advances and RgbRows convert what the shared metrics measure
 * and what GDI draws into millimetres and RGB bytes.
 */
#include "platform/win32/GdiPdfPlatform.h"

#include <algorithm>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "platform/win32/DrawablePicture.h"
#include "platform/win32/GdiRaster.h"
#include "platform/win32/GdiTextMetrics.h"
#include "render/TrueTypeFont.h"

namespace kolvex {
namespace {

// GetFontData names tables by their tags with the bytes reversed.
DWORD GdiTag(uint32_t tag) {
  // For example 0x68656164, the letters "head", becomes 0x64616568.
  return (tag >> 24) | ((tag >> 8) & 0xFF00) | ((tag << 8) & 0xFF0000) | (tag << 24);
}

constexpr uint32_t kTables[] = {
    TrueTypeFont::Tag("head"), TrueTypeFont::Tag("hhea"), TrueTypeFont::Tag("maxp"),
    TrueTypeFont::Tag("hmtx"), TrueTypeFont::Tag("loca"), TrueTypeFont::Tag("glyf"),
    TrueTypeFont::Tag("cmap"), TrueTypeFont::Tag("cvt "), TrueTypeFont::Tag("fpgm"),
    TrueTypeFont::Tag("prep"), TrueTypeFont::Tag("OS/2"), TrueTypeFont::Tag("post"),
    TrueTypeFont::Tag("name")};

}  // namespace

GdiPdfPlatform::GdiPdfPlatform(GdiTextMetrics& metrics)
    : metrics_(metrics), dc_(CreateCompatibleDC(nullptr)) {}

TextMetrics& GdiPdfPlatform::Metrics() { return metrics_; }

std::shared_ptr<const TrueTypeFont> GdiPdfPlatform::Face(const PageFont& font) {
  // Other style bits, such as underline, are left out of the key because they do not change the
  // outlines.
  const auto key =
      std::make_pair(font.Family, static_cast<uint8_t>(font.Style & (fsBold | fsItalic)));
  auto found = faces_.find(key);
  if (found != faces_.end()) return found->second;
  std::shared_ptr<const TrueTypeFont> face = ReadFace(font);
  // A face GDI cannot hand over (a bitmap or PostScript font) is printed in Arial.
  if (!face && font.Family != "Arial") {
    PageFont arial = font;
    arial.Family = "Arial";
    face = ReadFace(arial);
  }
  // Families that GDI maps to one face share its embedding.
  if (face) {
    // emplace keeps an entry that is already there, so the first face read under an identity is
    // the one returned and a later copy is dropped.
    const std::string identity = face->PostScriptName() + "/" + std::to_string(face->GlyphCount());
    auto [same, added] = byIdentity_.emplace(identity, face);
    face = same->second;
  }
  // A null face is stored too, so a font that cannot be read is not tried again for each text.
  faces_.emplace(key, face);
  return face;
}

std::shared_ptr<const TrueTypeFont> GdiPdfPlatform::ReadFace(const PageFont& font) {
  if (!dc_) return nullptr;
  PageFont sized = font;
  sized.SizePt = 12;  // the outlines are the same at every size
  LOGFONTW log = GdiTextMetrics::LogFontFor(sized, GdiTextMetrics::kReferenceDpi / kMMPerInch);
  FontObject handle(CreateFontIndirectW(&log));
  if (!handle) return nullptr;
  SelectedObject selected(dc_.get(), handle.get());
  TrueTypeFont::Tables tables;
  for (uint32_t tag : kTables) {
    const DWORD size = GetFontData(dc_.get(), GdiTag(tag), 0, nullptr, 0);
    // Fonts may lack some of these tables, so a missing one is passed over, and the constructor
    // below decides whether the rest will do.
    if (size == GDI_ERROR || size == 0) continue;
    std::vector<uint8_t>& table = tables[tag];
    table.resize(size);
    // A table that did not arrive whole is removed rather than left half filled.
    if (GetFontData(dc_.get(), GdiTag(tag), 0, table.data(), size) != size) tables.erase(tag);
  }
  try {
    return std::make_shared<const TrueTypeFont>(std::move(tables), font.Family);
  } catch (const KolvexError&) {
    // Null sends Face on to its Arial fallback instead of ending the export.
    return nullptr;
  }
}

void GdiPdfPlatform::Advances(const PageFont& font, std::u16string_view text,
                              std::vector<double>& out) {
  // wchar_t has 16 bits on Windows, so the units carry over one to one and surrogate pairs stay as
  // two.
  units_.assign(text.begin(), text.end());
  metrics_.Advances(font, units_, advances_);
  out.resize(advances_.size());
  // An advance as large as kReferenceDpi is one inch, 25.4 mm.
  constexpr double kMMPerReference = kMMPerInch / GdiTextMetrics::kReferenceDpi;
  std::transform(advances_.begin(), advances_.end(), out.begin(),
                 [](int advance) { return advance * kMMPerReference; });
}

std::vector<uint8_t> GdiPdfPlatform::RgbRows(const TPicture& picture, int width, int height) {
  const auto drawable = DrawablePicture::Decode(picture);
  const GdiRaster raster(width, height, [&](HDC dc) {
    drawable->Draw(dc, RECT{0, 0, width, height});
  });
  std::vector<uint8_t> rgb;
  raster.CopyRgb(rgb);
  return rgb;
}

}  // namespace kolvex
