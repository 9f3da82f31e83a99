/*
 * Measures and draws single lines of text through pango, with distances in millimetres. Most calls
 * start in Entry, which keeps for each font a layout and a cache of glyphs learnt one character at
 * a time. Text made up of plain cached glyphs is summed or placed by ForEachGlyph without setting
 * it into the layout; other text is set into that layout and shaped whole. All objects share one
 * font map and one lock that is not recursive, so Entry and ForEachGlyph, which take it
 * themselves, have to run before their caller locks it.
 */
#include "platform/posix/PangoTextMetrics.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

#include "engine/Units.h"
#include "engine/Utf8.h"
#include "platform/posix/FontconfigFace.h"
#include "platform/posix/TextUnits.h"
#include "platform/posix/ThreadRoom.h"

namespace kolvex {
namespace {

// Sizes from TextUnitsOfSize go to pango as they are, and pango's extents go straight into
// TextUnitsToMM. Were the two scales to differ, all text would come out at the wrong size.
static_assert(kTextUnitsPerPoint == PANGO_SCALE);

// Never freed: freeing a font map leaks inside pango, keeping one does not.
PangoFontMap* SharedFontMap() {
  static PangoFontMap* const map = pango_cairo_font_map_new();
  return map;
}

// One lock for the process, because the font map is one for the process. Locking it twice on the
// same thread would hang or worse.
std::mutex& FontMapLock() {
  static std::mutex lock;
  return lock;
}

double UnitsToMM(int64_t units) { return TextUnitsToMM(units); }

// The caller owns the result; ~PangoTextMetrics frees the one each entry keeps.
PangoFontDescription* NewDescription(const PageFont& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.Family.c_str());
  pango_font_description_set_size(description, TextUnitsOfSize(font.SizePt));
  pango_font_description_set_weight(
      description, (font.Style & fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      description, (font.Style & fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// The list takes over each attribute inserted, so only the list itself is released by the caller.
// New attributes span the whole text whatever its length, so one list serves every text later set
// into the layout.
PangoAttrList* NewAttributes(uint8_t style) {
  PangoAttrList* list = pango_attr_list_new();
  // With kerning and ligatures off a glyph's advance does not depend on its neighbours, which
  // summing cached advances relies on.
  pango_attr_list_insert(list, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  if (style & fsUnderline)
    pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (style & fsStrikeOut) pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
  return list;
}

}  // namespace

PangoTextMetrics::PangoTextMetrics() = default;

// The font map, and with it fontconfig, starts with the first text measured
// or drawn: a document without text never starts it.
void PangoTextMetrics::StartContext() {
  context_.reset(pango_font_map_create_context(SharedFontMap()));
  cairo_font_options_t* options = cairo_font_options_create();
  // Without hinting, advances and outlines scale with the size instead of snapping to pixels. The
  // context copies these options, so they can be destroyed right after they are set.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_.get(), options);
  cairo_font_options_destroy(options);
  // At 72 dpi one device unit of the layout is one point, which ShowShapedText counts on when it
  // scales by kMMPerPoint.
  pango_cairo_context_set_resolution(context_.get(), 72);
  pango_context_set_round_glyph_positions(context_.get(), FALSE);
  // Fixed, so the host's locale never changes which fonts are chosen.
  pango_context_set_language(context_.get(), pango_language_from_string("es"));
}

PangoTextMetrics::~PangoTextMetrics() {
  // Releasing layouts and fonts touches the shared map, hence the lock. The descriptions are plain
  // pointers and must be freed before clear() drops the entries holding them.
  std::lock_guard lock(FontMapLock());
  for (auto& [font, entry] : fonts_) pango_font_description_free(entry->Description);
  fonts_.clear();
  context_.reset();
}

// Tries the last font used, then the map, then builds an entry. Entries sit behind unique_ptr, so
// the reference stays valid when more fonts are added. The lookups run without the lock, which
// guards what objects share and not fonts_ or last_: one object must not be used by two threads at
// once.
PangoTextMetrics::FontEntry& PangoTextMetrics::Entry(const PageFont& font) {
  if (last_ && last_->Font == font) return *last_;
  if (std::isnan(font.SizePt)) {  // never equal to itself: one entry for all, as pango sizes it
    PageFont sized = font;
    sized.SizePt = 10;
    return Entry(sized);
  }
  auto found = fonts_.find(font);
  if (found != fonts_.end()) return *(last_ = found->second.get());
  std::lock_guard lock(FontMapLock());
  if (!context_) {
    // The font map sets fontconfig up in a thread of its own; set up here
    // first, that thread has nothing left to take memory for.
    RequireRoomForAThread();
    FcInit();
    StartContext();
  }
  auto entry = std::make_unique<FontEntry>();
  entry->Font = font;
  entry->Description = NewDescription(font);
  entry->Layout.reset(pango_layout_new(context_.get()));
  pango_layout_set_font_description(entry->Layout.get(), entry->Description);
  // Newlines then do not start a new line, so the layout's width and baseline describe one single
  // line.
  pango_layout_set_single_paragraph_mode(entry->Layout.get(), TRUE);
  PangoAttrList* attributes = NewAttributes(font.Style);
  pango_layout_set_attributes(entry->Layout.get(), attributes);
  pango_attr_list_unref(attributes);
  // Its first shaping loads the font, and pango sorts a new font's candidates in a thread.
  RequireRoomForAThread();
  // Must follow the description and the attributes, since the cache shapes a space with this
  // layout and would otherwise learn another font.
  entry->Glyphs = std::make_unique<GlyphCache>(entry->Layout.get());
  return *(last_ = fonts_.emplace(font, std::move(entry)).first->second.get());
}

// Needs the lock held. Bytes that are not UTF-8, a NUL included, are replaced in a fresh,
// NUL-terminated copy, hence the length of -1.
void PangoTextMetrics::SetText(FontEntry& entry, std::string_view utf8) {
  if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
    pango_layout_set_text(entry.Layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    return;
  }
  gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
  pango_layout_set_text(entry.Layout.get(), valid, -1);
  g_free(valid);
}

int32_t PangoTextMetrics::LayoutWidth(FontEntry& entry, std::string_view utf8) {
  SetText(entry, utf8);
  int width = 0, height = 0;
  pango_layout_get_size(entry.Layout.get(), &width, &height);
  return width;
}

// False means that some character needs pango, or that the bytes are malformed. By then onGlyph
// may already have run for the characters before it, so a caller has to throw away what it
// gathered. Empty text gives true without a call, provided the font has a scaled font.
template <typename OnGlyph>
bool PangoTextMetrics::ForEachGlyph(FontEntry& entry, std::string_view utf8, OnGlyph&& onGlyph) {
  GlyphCache& cache = *entry.Glyphs;
  if (!cache.ScaledFont()) return false;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    char32_t codePoint = static_cast<unsigned char>(utf8[i]);
    if (codePoint < 0x80)
      ++i;
    else if (!NextCodePoint(utf8, i, codePoint))
      return false;
    const CachedGlyph* glyph = cache.Find(codePoint);
    if (!glyph) return false;
    if (glyph->Kind == CachedGlyph::Use::Unseen) {
      std::lock_guard lock(FontMapLock());
      // Learn has to fill the entry in place: the same pointer is read again just below.
      cache.Learn(codePoint, entry.Layout.get());
    }
    if (glyph->Kind != CachedGlyph::Use::Plain) return false;
    onGlyph(*glyph, utf8.substr(start, i - start));
  }
  return true;
}

double PangoTextMetrics::Width(const PageFont& font, std::string_view utf8) {
  FontEntry& entry = Entry(font);
  // Added up in whole pango units, so no rounding builds up along the line.
  int64_t sum = 0;
  if (ForEachGlyph(entry, utf8,
                   [&sum](const CachedGlyph& glyph, std::string_view) { sum += glyph.Advance; }))
    return UnitsToMM(sum);
  std::lock_guard lock(FontMapLock());
  return UnitsToMM(LayoutWidth(entry, utf8));
}

bool PangoTextMetrics::NeedsShaping(const PageFont& font, std::string_view utf8) {
  return !ForEachGlyph(Entry(font), utf8, [](const CachedGlyph&, std::string_view) {});
}

// On false, ink is untouched but line may hold the glyphs placed so far. The position and ink are
// in millimetres, the glyphs in line in points.
bool PangoTextMetrics::PlaceGlyphs(const PageFont& font, std::string_view utf8, double x,
                                   double baseline, GlyphRun& line, PageRect& ink) {
  if (font.Style & (fsUnderline | fsStrikeOut)) return false;  // pango draws the strokes
  FontEntry& entry = Entry(font);
  line.Clear(entry.Glyphs->ScaledFont());
  // As pango places them: whole pango units added up from the line's left end.
  const double xPt = x / kMMPerPoint, yPt = baseline / kMMPerPoint;
  constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
  int64_t pen = 0, left = kNone, top = kNone, right = -kNone, bottom = -kNone;
  bool placed = ForEachGlyph(entry, utf8, [&](const CachedGlyph& glyph, std::string_view bytes) {
    line.Add(glyph.Index, xPt + static_cast<double>(pen) / PANGO_SCALE, yPt, bytes);
    const PangoRectangle& box = glyph.Ink;
    // A blank such as a space moves the pen without widening the ink. For a glyph at pen 1024 with
    // box.x 100 and width 500, the ink runs from 1124 to 1624.
    if (box.width > 0 && box.height > 0) {
      left = std::min(left, pen + box.x);
      right = std::max(right, pen + box.x + box.width);
      top = std::min<int64_t>(top, box.y);
      bottom = std::max<int64_t>(bottom, box.y + box.height);
    }
    pen += glyph.Advance;
  });
  if (!placed) return false;
  if (left == kNone) {
    ink = {x, baseline, 0, 0};
  } else {
    ink = {x + UnitsToMM(left), baseline + UnitsToMM(top), UnitsToMM(right - left),
           UnitsToMM(bottom - top)};
  }
  return true;
}

PageRect PangoTextMetrics::Ink(const PageFont& font, std::string_view utf8) {
  PageRect ink;
  // Placed at the origin, so the result is relative to the start of the baseline. Underlined and
  // struck-out text always goes on to the layout below.
  if (PlaceGlyphs(font, utf8, 0, 0, line_, ink)) return ink;
  FontEntry& entry = Entry(font);
  std::lock_guard lock(FontMapLock());
  SetText(entry, utf8);
  PangoRectangle box;
  pango_layout_get_extents(entry.Layout.get(), &box, nullptr);
  if (box.width <= 0 || box.height <= 0) return {};
  // The layout's top is its first line's ascent above the baseline, as ShowShapedText draws it.
  const int baseline = pango_layout_get_baseline(entry.Layout.get());
  return {UnitsToMM(box.x), UnitsToMM(box.y - baseline), UnitsToMM(box.width),
          UnitsToMM(box.height)};
}

namespace {

// A big-endian 16-bit number of a face's table; 0 past its end.
int16_t TableS16(hb_face_t* face, hb_tag_t tag, std::size_t at) {
  hb_blob_t* table = hb_face_reference_table(face, tag);
  unsigned int length = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(hb_blob_get_data(table, &length));
  // The cast through 16 bits restores the sign: bytes FF 38 are 65336 unsigned and -200 as
  // returned. A missing table has length 0 and gives 0.
  const int16_t value =
      bytes && at + 2 <= length
          ? static_cast<int16_t>(static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]))
          : 0;
  hb_blob_destroy(table);
  return value;
}

}  // namespace

// How far the face's glyphs reach: its box (head) and least side bearings
// (hhea), as the font's size scales them.
void PangoTextMetrics::ReadFaceReach(FontEntry& entry) {
  // Called by Metrics with the lock held. If the font or its em size cannot be had, the reach
  // fields keep their earlier values.
  GObjectPtr<PangoFont> loaded(
      pango_font_map_load_font(SharedFontMap(), context_.get(), entry.Description));
  hb_font_t* font = loaded ? pango_font_get_hb_font(loaded.get()) : nullptr;  // the font's own
  if (!font) return;
  hb_face_t* face = hb_font_get_face(font);
  const hb_tag_t head = HB_TAG('h', 'e', 'a', 'd'), hhea = HB_TAG('h', 'h', 'e', 'a');
  const auto unitsPerEm = static_cast<uint16_t>(TableS16(face, head, 18));
  if (unitsPerEm == 0) return;
  // At 12 pt with 2048 units to the em, one unit is about 0.00207 mm, so a box top of 1854 reaches
  // about 3.83 mm above the baseline.
  const double mmPerUnit = TextUnitsToMM(TextUnitsOfSize(entry.Font.SizePt)) / unitsPerEm;
  entry.Metrics.InkAboveMM = TableS16(face, head, 42) * mmPerUnit;
  entry.Metrics.InkBelowMM = -TableS16(face, head, 38) * mmPerUnit;
  // Only a negative side bearing lets ink stick out past the advance; a positive one counts as no
  // reach.
  entry.Metrics.InkLeftMM = std::max(0, -TableS16(face, hhea, 12)) * mmPerUnit;
  entry.Metrics.InkRightMM = std::max(0, -TableS16(face, hhea, 14)) * mmPerUnit;
}

FontMetrics PangoTextMetrics::Metrics(const PageFont& font) {
  FontEntry& entry = Entry(font);
  if (!entry.HasMetrics) {
    // The entry is this object's; only pango's font map is shared.
    std::lock_guard lock(FontMapLock());
    PangoFontMetrics* metrics = pango_context_get_metrics(
        context_.get(), entry.Description, pango_context_get_language(context_.get()));
    entry.Metrics.AscentMM = UnitsToMM(pango_font_metrics_get_ascent(metrics));
    entry.Metrics.DescentMM = UnitsToMM(pango_font_metrics_get_descent(metrics));
    // As GDI's text height: ascent and descent, no external leading.
    entry.Metrics.LineHeightMM = entry.Metrics.AscentMM + entry.Metrics.DescentMM;
    pango_font_metrics_unref(metrics);
    ReadFaceReach(entry);
    entry.HasMetrics = true;
  }
  return entry.Metrics;
}

std::string PangoTextMetrics::StandIn(const PageFont& font) {
  const FontconfigFace face = MatchFontconfigFace(font);
  return face.StandIn ? face.Family : std::string();
}

std::string PangoTextMetrics::ResolvedFamily(const PageFont& font) {
  FontEntry& entry = Entry(font);
  std::lock_guard lock(FontMapLock());
  GObjectPtr<PangoFont> loaded(
      pango_font_map_load_font(SharedFontMap(), context_.get(), entry.Description));
  if (!loaded) return {};
  PangoFontDescription* described = pango_font_describe(loaded.get());
  const char* family = pango_font_description_get_family(described);
  // The family name belongs to the description, so it is copied before that is freed.
  std::string result = family ? family : "";
  pango_font_description_free(described);
  return result;
}

void PangoTextMetrics::ShowText(cairo_t* cr, const PageFont& font, std::string_view utf8, double x,
                                double baseline) {
  PageRect ink;
  // Nothing is drawn until all glyphs are placed, so falling back to pango never paints over half
  // a line.
  if (PlaceGlyphs(font, utf8, x, baseline, line_, ink)) {
    line_.Show(cr);
    return;
  }
  ShowShapedText(cr, font, utf8, x, baseline);
}

void PangoTextMetrics::ShowShapedText(cairo_t* cr, const PageFont& font, std::string_view utf8,
                                      double x, double baseline) {
  FontEntry& entry = Entry(font);
  std::lock_guard lock(FontMapLock());
  SetText(entry, utf8);
  PangoLayout* layout = entry.Layout.get();
  cairo_save(cr);
  cairo_translate(cr, x, baseline);
  cairo_scale(cr, kMMPerPoint, kMMPerPoint);  // the layout's points
  // Pango draws from the layout's top left corner. A baseline of 9216 units moves that corner 9
  // points up, putting the baseline at y 0.
  cairo_move_to(cr, 0, -static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

// Goes through the layout even for plain text, unlike Width.
double PangoTextMetrics::DrawnWidth(const PageFont& font, std::string_view utf8) {
  FontEntry& entry = Entry(font);
  std::lock_guard lock(FontMapLock());
  return UnitsToMM(LayoutWidth(entry, utf8));
}

void PangoTextMetrics::Advances(const PageFont& font, std::u16string_view text,
                                std::vector<double>& out) {
  out.resize(text.size());  // one advance a unit, the second of a pair 0
  FontEntry& entry = Entry(font);
  GlyphCache& cache = *entry.Glyphs;
  bool plain = cache.ScaledFont() != nullptr;
  for (std::size_t u = 0; plain && u < text.size(); ++u) {
    char32_t c;
    const std::size_t taken = Utf16CodePoint(text, u, c);
    const CachedGlyph* glyph = cache.Find(c);
    if (glyph && glyph->Kind == CachedGlyph::Use::Unseen) {
      std::lock_guard lock(FontMapLock());
      cache.Learn(c, entry.Layout.get());
    }
    if (!glyph || glyph->Kind != CachedGlyph::Use::Plain) {
      plain = false;
      break;
    }
    out[u] = UnitsToMM(glyph->Advance);
    if (taken == 2) out[++u] = 0;
  }
  if (plain) return;
  // Shaped by pango: each character's share of the line as the layout sets it.
  out.assign(text.size(), 0);
  utf8_.clear();
  std::vector<std::size_t> unitOf;  // the UTF-16 unit of each character
  for (std::size_t u = 0; u < text.size(); ++u) {
    char32_t c;
    // For a letter, a surrogate pair and a letter this holds 0, 1, 3: pango's third character goes
    // to out[3], and out[2] stays 0.
    unitOf.push_back(u);
    const std::size_t taken = Utf16CodePoint(text, u, c);
    // It has no UTF-8 form; the replacement keeps one pango character for each entry of unitOf.
    if (taken == 1 && c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a lone surrogate
    u += taken - 1;
    char bytes[6];
    utf8_.append(bytes, g_unichar_to_utf8(c, bytes));
  }
  std::lock_guard lock(FontMapLock());
  SetText(entry, utf8_);
  PangoLayoutIter* iter = pango_layout_get_iter(entry.Layout.get());
  std::size_t character = 0;
  do {
    PangoRectangle box;
    pango_layout_iter_get_char_extents(iter, &box);
    // The loop body runs once even for empty text, when unitOf has no entry to index.
    if (character < unitOf.size()) out[unitOf[character]] = UnitsToMM(box.width);
    ++character;
  } while (pango_layout_iter_next_char(iter));
  pango_layout_iter_free(iter);
}

// Leaves file and index untouched when it returns false.
bool PangoTextMetrics::FaceFile(const PageFont& font, std::string& file, int& index) {
  FontEntry& entry = Entry(font);
  std::lock_guard lock(FontMapLock());
  GObjectPtr<PangoFont> loaded(
      pango_font_map_load_font(SharedFontMap(), context_.get(), entry.Description));
  if (!loaded || !PANGO_IS_FC_FONT(loaded.get())) return false;
  FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(loaded.get()));
  FcChar8* path = nullptr;
  if (!pattern || FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch || !path)
    return false;
  file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  index &= 0xFFFF;  // the upper bits name a variable face's instance
  return true;
}

}  // namespace kolvex
