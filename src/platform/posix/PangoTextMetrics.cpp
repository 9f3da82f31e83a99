#include "platform/posix/PangoTextMetrics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include "engine/Units.h"

namespace kolvex {
namespace {

constexpr double kMMPerPangoUnit = kMMPerInch / 72.0 / PANGO_SCALE;
// Sizes outside this make fontconfig and cairo misbehave; nothing legible lies beyond.
constexpr double kMinSizePt = 1, kMaxSizePt = 1000;

// Never freed: freeing a font map leaks inside pango, keeping one does not.
PangoFontMap* SharedFontMap() {
  static PangoFontMap* const map = pango_cairo_font_map_new();
  return map;
}

std::mutex& FontMapLock() {
  static std::mutex lock;
  return lock;
}

double UnitsToMM(int64_t units) { return static_cast<double>(units) * kMMPerPangoUnit; }

int PangoSize(double sizePt) {
  if (!std::isfinite(sizePt)) sizePt = 10;
  return static_cast<int>(std::lround(std::clamp(sizePt, kMinSizePt, kMaxSizePt) * PANGO_SCALE));
}

PangoFontDescription* NewDescription(const PageFont& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.Family.c_str());
  pango_font_description_set_size(description, PangoSize(font.SizePt));
  pango_font_description_set_weight(
      description, (font.Style & fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      description, (font.Style & fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

PangoAttrList* NewAttributes(uint8_t style) {
  PangoAttrList* list = pango_attr_list_new();
  pango_attr_list_insert(list, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  if (style & fsUnderline)
    pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (style & fsStrikeOut) pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
  return list;
}

// Decodes the next code point when the text is plain enough to add up
// cached advances: printable, below the cached range. Else returns false.
bool NextSimpleCodePoint(std::string_view text, std::size_t& i, char32_t limit, char32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    i += 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < text.size() && (byte(i + 1) & 0xC0) == 0x80) {
    cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    i += 2;
  } else {
    return false;
  }
  bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
  return !control && cp < limit;
}

}  // namespace

std::size_t PangoTextMetrics::FontHash::operator()(const PageFont& font) const {
  std::size_t h = std::hash<std::string>()(font.Family);
  h ^= std::hash<double>()(font.SizePt) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h ^ font.Style;
}

PangoTextMetrics::PangoTextMetrics() {
  std::lock_guard lock(FontMapLock());
  context_.reset(pango_font_map_create_context(SharedFontMap()));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_.get(), options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context_.get(), 72);
  pango_context_set_round_glyph_positions(context_.get(), FALSE);
  // Fixed, so the host's locale never changes which fonts are chosen.
  pango_context_set_language(context_.get(), pango_language_from_string("es"));
}

PangoTextMetrics::~PangoTextMetrics() {
  std::lock_guard lock(FontMapLock());
  for (auto& [font, entry] : fonts_) pango_font_description_free(entry->Description);
  fonts_.clear();
  context_.reset();
}

PangoTextMetrics::FontEntry& PangoTextMetrics::Entry(const PageFont& font) {
  auto found = fonts_.find(font);
  if (found != fonts_.end()) return *found->second;
  auto entry = std::make_unique<FontEntry>();
  entry->Description = NewDescription(font);
  entry->Layout.reset(pango_layout_new(context_.get()));
  pango_layout_set_font_description(entry->Layout.get(), entry->Description);
  pango_layout_set_single_paragraph_mode(entry->Layout.get(), TRUE);
  PangoAttrList* attributes = NewAttributes(font.Style);
  pango_layout_set_attributes(entry->Layout.get(), attributes);
  pango_attr_list_unref(attributes);
  entry->Advances.fill(-1);
  return *fonts_.emplace(font, std::move(entry)).first->second;
}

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

int32_t PangoTextMetrics::Advance(FontEntry& entry, char32_t codePoint) {
  int32_t& advance = entry.Advances[codePoint];
  if (advance < 0) {
    char utf8[2];
    std::size_t n = 0;
    if (codePoint < 0x80) {
      utf8[n++] = static_cast<char>(codePoint);
    } else {
      utf8[n++] = static_cast<char>(0xC0 | (codePoint >> 6));
      utf8[n++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    advance = LayoutWidth(entry, std::string_view(utf8, n));
  }
  return advance;
}

double PangoTextMetrics::Width(const PageFont& font, std::string_view utf8) {
  std::lock_guard lock(FontMapLock());
  FontEntry& entry = Entry(font);
  int64_t sum = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp;
    if (!NextSimpleCodePoint(utf8, i, kCachedCodePoints, cp))
      return UnitsToMM(LayoutWidth(entry, utf8));
    sum += Advance(entry, cp);
  }
  return UnitsToMM(sum);
}

FontMetrics PangoTextMetrics::Metrics(const PageFont& font) {
  std::lock_guard lock(FontMapLock());
  FontEntry& entry = Entry(font);
  if (!entry.HasMetrics) {
    PangoFontMetrics* metrics = pango_context_get_metrics(
        context_.get(), entry.Description, pango_context_get_language(context_.get()));
    entry.Metrics.AscentMM = UnitsToMM(pango_font_metrics_get_ascent(metrics));
    entry.Metrics.DescentMM = UnitsToMM(pango_font_metrics_get_descent(metrics));
    // As GDI's text height: ascent and descent, no external leading.
    entry.Metrics.LineHeightMM = entry.Metrics.AscentMM + entry.Metrics.DescentMM;
    pango_font_metrics_unref(metrics);
    entry.HasMetrics = true;
  }
  return entry.Metrics;
}

std::string PangoTextMetrics::ResolvedFamily(const PageFont& font) {
  std::lock_guard lock(FontMapLock());
  FontEntry& entry = Entry(font);
  GObjectPtr<PangoFont> loaded(
      pango_font_map_load_font(SharedFontMap(), context_.get(), entry.Description));
  if (!loaded) return {};
  PangoFontDescription* described = pango_font_describe(loaded.get());
  const char* family = pango_font_description_get_family(described);
  std::string result = family ? family : "";
  pango_font_description_free(described);
  return result;
}

void PangoTextMetrics::ShowText(cairo_t* cr, const PageFont& font, std::string_view utf8, double x,
                                double baseline) {
  std::lock_guard lock(FontMapLock());
  FontEntry& entry = Entry(font);
  SetText(entry, utf8);
  PangoLayout* layout = entry.Layout.get();
  cairo_save(cr);
  cairo_translate(cr, x, baseline);
  cairo_scale(cr, kMMPerInch / 72.0, kMMPerInch / 72.0);  // the layout's points
  cairo_move_to(cr, 0, -static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

double PangoTextMetrics::DrawnWidth(const PageFont& font, std::string_view utf8) {
  std::lock_guard lock(FontMapLock());
  return UnitsToMM(LayoutWidth(Entry(font), utf8));
}

}  // namespace kolvex
