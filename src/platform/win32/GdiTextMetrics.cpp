/*
 * Measures text with GDI fonts selected into one memory DC, in whole pixels of a fixed reference
 * resolution, and hands out millimetres, or raw pixels from Advances. Entry makes one font for
 * each distinct PageFont and keeps it with what has been learned about it, so the other methods
 * start there and fill its caches on first use. Text whose units all lie in the cached range is
 * added up from single advances; other text goes through MeasureWhole. Ink builds on Advances and
 * Metrics. The scratch buffers are shared between calls, so their contents last only until the
 * next one.
 */
#include "platform/win32/GdiTextMetrics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <functional>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "engine/Utf8.h"
#include "platform/win32/WideText.h"

namespace kolvex {
namespace {

// One reference pixel is 25.4 / 1440, about 0.0176 mm.
constexpr double kMMPerReferencePixel = kMMPerInch / GdiTextMetrics::kReferenceDpi;
constexpr double kReferencePixelsPerMM = GdiTextMetrics::kReferenceDpi / kMMPerInch;
constexpr double kMMPerPoint = kMMPerInch / 72.0;
// As the Linux measurer: nothing legible lies outside, and fonts misbehave there.
constexpr double kMinSizePt = 1, kMaxSizePt = 1000;

double ToMM(int64_t pixels) { return static_cast<double>(pixels) * kMMPerReferencePixel; }

// Face names compare without regard to letter case, as GDI compares them.
bool SameName(std::wstring_view a, std::wstring_view b) {
  // Both ends are given, so names of different lengths are unequal rather than read past the
  // shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Faces made to the measures of another, which print a document as it does:
// the system's own substitutes and the free metric-compatible families.
bool MadeToMeasure(std::wstring_view asked, std::wstring_view face) {
  static constexpr const wchar_t* kEquals[][3] = {
      {L"Arial", L"Liberation Sans", L"Arimo"},
      {L"Helvetica", L"Arial", L"Liberation Sans"},
      {L"Times New Roman", L"Liberation Serif", L"Tinos"},
      {L"Times", L"Times New Roman", L"Liberation Serif"},
      {L"Courier New", L"Liberation Mono", L"Cousine"},
      {L"Courier", L"Courier New", L"Liberation Mono"},
  };
  // Only a row's first name is matched with the family asked for, so the relation runs one way:
  // Arial passes for Helvetica, but Helvetica does not pass for Arial.
  for (const auto& equals : kEquals)
    if (SameName(asked, equals[0]))
      for (const wchar_t* equal : equals)
        if (SameName(face, equal)) return true;
  return false;
}

// Families whose columns line up only at one width a character.
bool Monospaced(std::wstring_view family) {
  for (const wchar_t* name : {L"Courier New", L"Courier", L"Lucida Console", L"Consolas",
                              L"Lucida Sans Typewriter", L"Fixedsys", L"Terminal"})
    if (SameName(family, name)) return true;
  // Finds the word anywhere in the name and in any letter case, as in "DejaVu Sans Mono". Adding
  // to i, rather than subtracting from the unsigned size, keeps names under four characters from
  // wrapping around.
  for (std::size_t i = 0; i + 4 <= family.size(); ++i)
    if (SameName(family.substr(i, 4), L"Mono")) return true;
  return false;
}

}  // namespace

// The DC's own resolution does not matter: fonts are created with heights already in reference
// pixels.
GdiTextMetrics::GdiTextMetrics() : dc_(CreateCompatibleDC(nullptr)) {
  if (!dc_) throw KolvexError("ERROR: No se puede medir el texto (GDI no da un contexto)");
}

LOGFONTW GdiTextMetrics::LogFontFor(const PageFont& font, double pixelsPerMM) {
  // An infinite or NaN size becomes 10 points, since clamp cannot order a NaN. At the reference
  // resolution 10 points are 10 / 72 * 1440 = 200 pixels, an lfHeight of -200.
  double sizePt = std::isfinite(font.SizePt) ? std::clamp(font.SizePt, kMinSizePt, kMaxSizePt) : 10;
  double height = sizePt * kMMPerPoint * pixelsPerMM;
  LOGFONTW log{};
  // Negative: the em height, as a point size means, not the cell's.
  log.lfHeight = -static_cast<LONG>(std::max(1.0, std::round(std::min(height, 1e6))));
  log.lfWeight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  log.lfItalic = (font.Style & fsItalic) ? TRUE : FALSE;
  log.lfUnderline = (font.Style & fsUnderline) ? TRUE : FALSE;
  log.lfStrikeOut = (font.Style & fsStrikeOut) ? TRUE : FALSE;
  log.lfCharSet = DEFAULT_CHARSET;
  log.lfOutPrecision = OUT_TT_PRECIS;  // a TrueType face before a bitmap one of the same name
  log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  log.lfQuality = ANTIALIASED_QUALITY;
  log.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring face = WideFromUtf8(font.Family);
  // The name field holds LF_FACESIZE units with its terminator, so a longer family name is cut to
  // fit.
  const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::wmemcpy(log.lfFaceName, face.data(), n);
  log.lfFaceName[n] = L'\0';
  return log;
}

GdiTextMetrics::FontEntry& GdiTextMetrics::Entry(const PageFont& font) {
  if (std::isnan(
          font.SizePt)) {  // never equal to itself: one entry for all, as LogFontFor sizes it
    PageFont sized = font;
    sized.SizePt = 10;
    return Entry(sized);
  }
  auto found = fonts_.find(font);
  if (found != fonts_.end()) return *found->second;
  // The map holds pointers, so references handed out by Entry stay valid when later fonts make it
  // rehash. A font that cannot be created throws before anything is stored, and the next call
  // tries again.
  auto entry = std::make_unique<FontEntry>();
  const LOGFONTW log = LogFontFor(font, kReferencePixelsPerMM);
  entry->Font.reset(CreateFontIndirectW(&log));
  if (!entry->Font)
    throw KolvexError("ERROR: No se puede crear la fuente " + font.Family + " de " +
                      std::to_string(font.SizePt) + " puntos");
  entry->Advances.fill(-1);
  return *fonts_.emplace(font, std::move(entry)).first->second;
}

bool GdiTextMetrics::IsCached(std::wstring_view text) {
  // Control characters are left out although they lie below kCachedUnits, so one tab sends the
  // whole text to MeasureWhole.
  return std::all_of(text.begin(), text.end(),
                     [](wchar_t c) { return c >= L' ' && c < kCachedUnits; });
}

// The unit must be below kCachedUnits, as it indexes the array directly. The font is selected only
// on a miss, and a failed measurement is stored as 0, so it is not tried again.
int32_t GdiTextMetrics::CachedAdvance(FontEntry& entry, wchar_t unit) {
  int32_t& advance = entry.Advances[unit];
  if (advance < 0) {
    SelectedObject font(dc_.get(), entry.Font.get());
    SIZE size{};
    advance = GetTextExtentPoint32W(dc_.get(), &unit, 1, &size) ? size.cx : 0;
  }
  return advance;
}

void GdiTextMetrics::MeasureWhole(FontEntry& entry, std::wstring_view text,
                                  std::vector<int>& extents) {
  extents.assign(text.size(), 0);
  if (text.empty()) return;
  SelectedObject font(dc_.get(), entry.Font.get());
  SIZE size{};
  int fit = 0;
  const int n = static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX));
  if (!GetTextExtentExPointW(dc_.get(), text.data(), n, 0, &fit, extents.data(), &size))
    extents.assign(text.size(), 0);
  // Extents never fall back, so no advance comes out negative.
  for (std::size_t i = 1; i < extents.size(); ++i)
    extents[i] = std::max(extents[i], extents[i - 1]);
}

double GdiTextMetrics::Width(const PageFont& font, std::string_view utf8) {
  if (utf8.empty()) return 0;
  FontEntry& entry = Entry(font);
  const std::wstring text = WideFromUtf8(utf8);
  if (IsCached(text)) {
    // Summed as whole pixels and converted once, so no rounding error builds up and the result
    // matches the sum of Advances.
    int64_t sum = 0;
    for (wchar_t unit : text) sum += CachedAdvance(entry, unit);
    return ToMM(sum);
  }
  MeasureWhole(entry, text, scratch_);
  return scratch_.empty() ? 0 : ToMM(scratch_.back());
}

void GdiTextMetrics::Advances(const PageFont& font, std::wstring_view text, std::vector<int>& out) {
  out.resize(text.size());
  if (text.empty()) return;
  FontEntry& entry = Entry(font);
  if (IsCached(text)) {
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = CachedAdvance(entry, text[i]);
    return;
  }
  // `out` must not be scratch_, which is read while `out` is written; Ink keeps a separate buffer
  // for this.
  MeasureWhole(entry, text, scratch_);
  int previous = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Turns running totals into single advances: totals of 120, 250 and 250 give 120, 130 and 0,
    // which add up to the last total.
    out[i] = scratch_[i] - previous;
    previous = scratch_[i];
  }
}

// An empty result means there is nothing to report. Asked for Arial, a DC holding Liberation Sans
// gives an empty string, while one holding Tahoma gives "Tahoma".
std::string GdiTextMetrics::StandIn(const PageFont& font) {
  FontEntry& entry = Entry(font);
  SelectedObject selected(dc_.get(), entry.Font.get());
  wchar_t face[LF_FACESIZE] = {};
  if (GetTextFaceW(dc_.get(), LF_FACESIZE, face) <= 0) return {};
  const std::wstring asked = WideFromUtf8(font.Family);
  if (!SameName(asked, face))
    return MadeToMeasure(asked, face) ? std::string() : Utf8FromWide(face);
  TEXTMETRICW metrics{};
  // The bit set means a variable pitch.
  if (!Monospaced(asked) || !GetTextMetricsW(dc_.get(), &metrics) ||
      !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH))
    return {};
  // The selected face's name serves when the outline metrics cannot be had or their family name
  // lies outside the buffer.
  std::wstring family = face;
  // The first call only asks for the size, which varies because the name strings follow the
  // structure in the same block.
  const UINT size = GetOutlineTextMetricsW(dc_.get(), 0, nullptr);
  if (size >= sizeof(OUTLINETEXTMETRICW)) {
    std::vector<char> bytes(size);
    auto* outline = reinterpret_cast<OUTLINETEXTMETRICW*>(bytes.data());
    if (GetOutlineTextMetricsW(dc_.get(), size, outline)) {
      // An offset from the structure's start to a string within it.
      const auto at = reinterpret_cast<uintptr_t>(outline->otmpFamilyName);
      if (at >= sizeof(OUTLINETEXTMETRICW) && at + sizeof(wchar_t) <= size)
        family.assign(reinterpret_cast<const wchar_t*>(bytes.data() + at),
                      wcsnlen(reinterpret_cast<const wchar_t*>(bytes.data() + at),
                              (size - at) / sizeof(wchar_t)));
    }
  }
  return Utf8FromWide(family) + " (proporcional)";
}

// The caller must have selected the font into dc_ beforehand, as Ink does. Half a surrogate pair
// is no character by itself, so it is reported as NotInFace without asking GDI.
GdiTextMetrics::GlyphInk GdiTextMetrics::MeasureInk(wchar_t unit) {
  GlyphInk ink;
  constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS glyph{};
  const bool surrogate = unit >= 0xD800 && unit < 0xE000;
  if (surrogate ||
      GetGlyphOutlineW(dc_.get(), unit, GGO_METRICS, &glyph, 0, nullptr, &kIdentity) == GDI_ERROR) {
    ink.Is = GlyphInk::Kind::NotInFace;
  } else if (unit == L' ' || glyph.gmBlackBoxX == 0 || glyph.gmBlackBoxY == 0) {
    ink.Is = GlyphInk::Kind::Blank;  // GDI gives a blank a box of one pixel
  } else {
    // The black box's top left from the origin, y up.
    ink = {GlyphInk::Kind::Inked, glyph.gmptGlyphOrigin.x, -glyph.gmptGlyphOrigin.y,
           static_cast<int32_t>(glyph.gmBlackBoxX), static_cast<int32_t>(glyph.gmBlackBoxY)};
  }
  return ink;
}

PageRect GdiTextMetrics::Ink(const PageFont& font, std::string_view utf8) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  inkText_.clear();  // the same buffers line after line
  AppendUtf16(utf8, inkText_);
  const std::wstring_view text(reinterpret_cast<const wchar_t*>(inkText_.data()), inkText_.size());
  Advances(font, text, inkAdvances_);
  // Needed before the strokes are read below: Metrics is what fills the entry's underline and
  // strike-out fields.
  const FontMetrics cell = Metrics(font);
  FontEntry& entry = Entry(font);
  SelectedObject selected(dc_.get(), entry.Font.get());
  constexpr int64_t kNone = INT64_MAX;
  const int64_t ascent = std::llround(cell.AscentMM * kReferencePixelsPerMM);
  const int64_t descent = std::llround(cell.DescentMM * kReferencePixelsPerMM);
  // The box grows in reference pixels from the line's start and baseline, y down. The inverted
  // starting values let the first inked glyph set all four sides.
  int64_t pen = 0, left = kNone, right = -kNone, top = kNone, bottom = -kNone;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int advance = inkAdvances_[i];
    const wchar_t unit = text[i];
    GlyphInk ink;
    if (unit < kCachedUnits) {
      if (entry.Inks[unit].Is == GlyphInk::Kind::Unseen) entry.Inks[unit] = MeasureInk(unit);
      ink = entry.Inks[unit];
    } else {
      ink = MeasureInk(unit);
    }
    if (ink.Is == GlyphInk::Kind::NotInFace) {  // another face may draw it: the whole cell
      // Only the local copy becomes a cell; the cache keeps NotInFace. With an ascent of 180 and a
      // descent of 40 the cell starts at -180 and is 220 high.
      ink = {GlyphInk::Kind::Inked, 0, static_cast<int32_t>(-ascent), advance,
             static_cast<int32_t>(ascent + descent)};
    }
    if (ink.Is == GlyphInk::Kind::Inked) {
      // A glyph may reach outside its advance: with the pen at 130, X = -5 and W = 90 it covers
      // 125 to 215.
      left = std::min<int64_t>(left, pen + ink.X);
      right = std::max<int64_t>(right, pen + ink.X + ink.W);
      top = std::min<int64_t>(top, ink.Y);
      bottom = std::max<int64_t>(bottom, ink.Y + ink.H);
    }
    pen += advance;
  }
  // Applies to blank text as well, so underlined spaces have ink although none of their glyphs do.
  if ((font.Style & (fsUnderline | fsStrikeOut)) && pen > 0) {
    // The strokes span the line, about their position (y up) as far as they are thick.
    const auto stroke = [&](int64_t position, int64_t size) {
      // A position of -20 with a size of 10 covers 10 to 30 below the baseline, the size being
      // allowed on both sides. Without stroke data the font's full ascent and descent are taken
      // instead.
      left = std::min<int64_t>(left, 0);
      right = std::max(right, pen);
      top = std::min(top, entry.HasStrokes ? -position - size : -ascent);
      bottom = std::max(bottom, entry.HasStrokes ? -position + size : descent);
    };
    if (font.Style & fsUnderline) stroke(entry.UnderlineY, entry.UnderlineSize);
    if (font.Style & fsStrikeOut) stroke(entry.StrikeOutY, entry.StrikeOutSize);
  }
  // Neither a glyph nor a stroke has moved `left`, so there is no ink and the rectangle is empty.
  if (left == kNone) return {};
  return {ToMM(left), ToMM(top), ToMM(right - left), ToMM(bottom - top)};
}

FontMetrics GdiTextMetrics::Metrics(const PageFont& font) {
  FontEntry& entry = Entry(font);
  if (!entry.HasMetrics) {
    SelectedObject selected(dc_.get(), entry.Font.get());
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc_.get(), &metrics)) {
      entry.Metrics.AscentMM = ToMM(metrics.tmAscent);
      entry.Metrics.DescentMM = ToMM(metrics.tmDescent);
    }
    // GDI's text height: ascent and descent, no external leading.
    entry.Metrics.LineHeightMM = entry.Metrics.AscentMM + entry.Metrics.DescentMM;
    // The face's box (y up) and strokes, where it is an outline face.
    const UINT size = GetOutlineTextMetricsW(dc_.get(), 0, nullptr);
    // At least one whole structure, so that `face` points at enough bytes even when GDI reports no
    // outline metrics.
    outline_.assign(std::max<std::size_t>(size, sizeof(OUTLINETEXTMETRICW)), 0);
    auto* face = reinterpret_cast<OUTLINETEXTMETRICW*>(outline_.data());
    if (size >= sizeof(OUTLINETEXTMETRICW) && GetOutlineTextMetricsW(dc_.get(), size, face)) {
      entry.Metrics.InkAboveMM = ToMM(face->otmrcFontBox.top);
      entry.Metrics.InkBelowMM = ToMM(-face->otmrcFontBox.bottom);
      // hhea's least side bearings, in the face's units.
      constexpr DWORD kHhea = 'h' | 'h' << 8 | 'e' << 16 | 'a' << 24;
      uint8_t bearings[4];
      // Offset 12 of the table holds the least left bearing and then the least right one, two
      // bytes each. The em square is checked first because it divides below.
      if (face->otmEMSquare > 0 &&
          GetFontData(dc_.get(), kHhea, 12, bearings, sizeof bearings) == sizeof bearings) {
        // The negated lfHeight is the em in pixels: at 10 points, 200 pixels or 3.53 mm, which
        // over 2048 units makes about 0.0017 mm a unit.
        const double mmPerUnit = -LogFontFor(font, kReferencePixelsPerMM).lfHeight *
                                 kMMPerReferencePixel / face->otmEMSquare;
        const auto overhang = [&](int at) {
          // Font tables are big-endian and the value is signed: bytes FF 33 read as -205, an
          // overhang of 205 units. A bearing of zero or more gives no overhang.
          const auto bearing = static_cast<int16_t>(bearings[at] << 8 | bearings[at + 1]);
          return std::max(0, -bearing) * mmPerUnit;
        };
        entry.Metrics.InkLeftMM = overhang(0);
        entry.Metrics.InkRightMM = overhang(2);
      }
      entry.HasStrokes = true;
      entry.UnderlineY = face->otmsUnderscorePosition;
      entry.UnderlineSize = static_cast<int32_t>(face->otmsUnderscoreSize);
      entry.StrikeOutY = face->otmsStrikeoutPosition;
      entry.StrikeOutSize = static_cast<int32_t>(face->otmsStrikeoutSize);
    }
    // Set even when GDI gave nothing, so a failing font keeps its default values and is not asked
    // again.
    entry.HasMetrics = true;
  }
  return entry.Metrics;
}

}  // namespace kolvex
