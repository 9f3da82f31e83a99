// pango, opened when text is first measured or drawn. One object per library,
// each function found in its own: a call loads only what it needs.
#include <pango/pango.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include "platform/posix/LazyLibrary.h"

namespace {
// The constructor just stores the name, so these objects cost nothing until a forwarder asks one
// for an address. The names carry the .0 suffix because that is the file a runtime package
// installs; the bare .so link comes with the development package. A failed dlopen is remembered,
// since call_once does not run the opening again: each later call that still lacks its address
// throws the same KolvexError, even if the library has been installed in the meantime.
constinit kolvex::LazyLibrary pango("libpango-1.0.so.0");
// libpangocairo is itself linked against libpango, so opening it brings that library into the
// process too. When the object above then opens libpango by name, the loader returns the copy
// already there. That is what lets a font map made by pango_cairo_font_map_new here be passed to
// pango_font_map_create_context, which is looked up through the other object.
constinit kolvex::LazyLibrary pangocairo("libpangocairo-1.0.so.0");
// Holds the fontconfig side of pango's fonts. PangoTextMetrics::FaceFile comes here for the
// pattern behind a loaded font, from which it reads the file and the face index. The FcPattern
// functions it then uses on that pattern are fontconfig's own and are not forwarded in this table.
constinit kolvex::LazyLibrary pangoft2("libpangoft2-1.0.so.0");
// pango_font_get_hb_font is a libpango function, yet it returns a HarfBuzz object whose tables are
// read with the functions found here. Both sides therefore have to use one copy of HarfBuzz: this
// has to stay the name libpango is linked against, so that the loader finds the library already
// open and does not bring in a second one with other structures.
constinit kolvex::LazyLibrary harfbuzz("libharfbuzz.so.0");
}  // namespace

// To add a function, repeat its declaration from the header exactly, because a differing extern
// "C" definition does not compile. The parentheses keep the commas of a parameter list inside one
// macro argument, and a function without parameters takes (void) and (). Some entries have no
// visible caller: the _get_type functions are called by cast and check macros such as
// PANGO_IS_FC_FONT. Any of these calls can throw KolvexError on first use, although the C header
// does not suggest it.
KOLVEX_LAZY_FUNCTION(pango, PangoAttribute*, pango_attr_font_features_new, (const char* features),
                     (features))
KOLVEX_LAZY_FUNCTION(pango, void, pango_attr_list_insert,
                     (PangoAttrList * list, PangoAttribute* attr), (list, attr))
KOLVEX_LAZY_FUNCTION(pango, PangoAttrList*, pango_attr_list_new, (void), ())
KOLVEX_LAZY_FUNCTION(pango, void, pango_attr_list_unref, (PangoAttrList * list), (list))
KOLVEX_LAZY_FUNCTION(pango, PangoAttribute*, pango_attr_strikethrough_new, (gboolean strikethrough),
                     (strikethrough))
KOLVEX_LAZY_FUNCTION(pango, PangoAttribute*, pango_attr_underline_new, (PangoUnderline underline),
                     (underline))
KOLVEX_LAZY_FUNCTION(pango, PangoLanguage*, pango_context_get_language, (PangoContext * context),
                     (context))
KOLVEX_LAZY_FUNCTION(pango, PangoFontMetrics*, pango_context_get_metrics,
                     (PangoContext * context, const PangoFontDescription* desc,
                      PangoLanguage* language),
                     (context, desc, language))
KOLVEX_LAZY_FUNCTION(pango, void, pango_context_set_language,
                     (PangoContext * context, PangoLanguage* language), (context, language))
KOLVEX_LAZY_FUNCTION(pango, void, pango_context_set_round_glyph_positions,
                     (PangoContext * context, gboolean round_positions), (context, round_positions))
KOLVEX_LAZY_FUNCTION(pango, PangoFontDescription*, pango_font_describe, (PangoFont * font), (font))
KOLVEX_LAZY_FUNCTION(pango, void, pango_font_description_free, (PangoFontDescription * desc),
                     (desc))
KOLVEX_LAZY_FUNCTION(pango, const char*, pango_font_description_get_family,
                     (const PangoFontDescription* desc), (desc))
KOLVEX_LAZY_FUNCTION(pango, PangoFontDescription*, pango_font_description_new, (void), ())
KOLVEX_LAZY_FUNCTION(pango, void, pango_font_description_set_family,
                     (PangoFontDescription * desc, const char* family), (desc, family))
KOLVEX_LAZY_FUNCTION(pango, void, pango_font_description_set_size,
                     (PangoFontDescription * desc, gint size), (desc, size))
KOLVEX_LAZY_FUNCTION(pango, void, pango_font_description_set_style,
                     (PangoFontDescription * desc, PangoStyle style), (desc, style))
KOLVEX_LAZY_FUNCTION(pango, void, pango_font_description_set_weight,
                     (PangoFontDescription * desc, PangoWeight weight), (desc, weight))
KOLVEX_LAZY_FUNCTION(pango, void, pango_font_get_glyph_extents,
                     (PangoFont * font, PangoGlyph glyph, PangoRectangle* ink_rect,
                      PangoRectangle* logical_rect),
                     (font, glyph, ink_rect, logical_rect))
KOLVEX_LAZY_FUNCTION(pango, GType, pango_font_get_type, (void), ())
KOLVEX_LAZY_FUNCTION(pango, PangoContext*, pango_font_map_create_context, (PangoFontMap * fontmap),
                     (fontmap))
KOLVEX_LAZY_FUNCTION(pango, PangoFont*, pango_font_map_load_font,
                     (PangoFontMap * fontmap, PangoContext* context,
                      const PangoFontDescription* desc),
                     (fontmap, context, desc))
KOLVEX_LAZY_FUNCTION(pango, int, pango_font_metrics_get_ascent, (PangoFontMetrics * metrics),
                     (metrics))
KOLVEX_LAZY_FUNCTION(pango, int, pango_font_metrics_get_descent, (PangoFontMetrics * metrics),
                     (metrics))
KOLVEX_LAZY_FUNCTION(pango, void, pango_font_metrics_unref, (PangoFontMetrics * metrics), (metrics))
KOLVEX_LAZY_FUNCTION(pango, hb_font_t*, pango_font_get_hb_font, (PangoFont * font), (font))
KOLVEX_LAZY_FUNCTION(pango, PangoLanguage*, pango_language_from_string, (const char* language),
                     (language))
KOLVEX_LAZY_FUNCTION(pango, int, pango_layout_get_baseline, (PangoLayout * layout), (layout))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_get_extents,
                     (PangoLayout * layout, PangoRectangle* ink_rect, PangoRectangle* logical_rect),
                     (layout, ink_rect, logical_rect))
KOLVEX_LAZY_FUNCTION(pango, PangoLayoutIter*, pango_layout_get_iter, (PangoLayout * layout),
                     (layout))
KOLVEX_LAZY_FUNCTION(pango, int, pango_layout_get_line_count, (PangoLayout * layout), (layout))
KOLVEX_LAZY_FUNCTION(pango, PangoLayoutLine*, pango_layout_get_line_readonly,
                     (PangoLayout * layout, int line), (layout, line))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_get_size,
                     (PangoLayout * layout, int* width, int* height), (layout, width, height))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_iter_free, (PangoLayoutIter * iter), (iter))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_iter_get_char_extents,
                     (PangoLayoutIter * iter, PangoRectangle* logical_rect), (iter, logical_rect))
KOLVEX_LAZY_FUNCTION(pango, gboolean, pango_layout_iter_next_char, (PangoLayoutIter * iter), (iter))
KOLVEX_LAZY_FUNCTION(pango, PangoLayout*, pango_layout_new, (PangoContext * context), (context))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_set_attributes,
                     (PangoLayout * layout, PangoAttrList* attrs), (layout, attrs))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_set_font_description,
                     (PangoLayout * layout, const PangoFontDescription* desc), (layout, desc))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_set_single_paragraph_mode,
                     (PangoLayout * layout, gboolean setting), (layout, setting))
KOLVEX_LAZY_FUNCTION(pango, void, pango_layout_set_text,
                     (PangoLayout * layout, const char* text, int length), (layout, text, length))

KOLVEX_LAZY_FUNCTION(pangocairo, void, pango_cairo_context_set_font_options,
                     (PangoContext * context, const cairo_font_options_t* options),
                     (context, options))
KOLVEX_LAZY_FUNCTION(pangocairo, void, pango_cairo_context_set_resolution,
                     (PangoContext * context, double dpi), (context, dpi))
KOLVEX_LAZY_FUNCTION(pangocairo, cairo_scaled_font_t*, pango_cairo_font_get_scaled_font,
                     (PangoCairoFont * font), (font))
KOLVEX_LAZY_FUNCTION(pangocairo, GType, pango_cairo_font_get_type, (void), ())
KOLVEX_LAZY_FUNCTION(pangocairo, PangoFontMap*, pango_cairo_font_map_new, (void), ())
KOLVEX_LAZY_FUNCTION(pangocairo, void, pango_cairo_show_layout, (cairo_t * cr, PangoLayout* layout),
                     (cr, layout))

KOLVEX_LAZY_FUNCTION(pangoft2, FcPattern*, pango_fc_font_get_pattern, (PangoFcFont * font), (font))
KOLVEX_LAZY_FUNCTION(pangoft2, GType, pango_fc_font_get_type, (void), ())

KOLVEX_LAZY_FUNCTION(harfbuzz, void, hb_blob_destroy, (hb_blob_t * blob), (blob))
KOLVEX_LAZY_FUNCTION(harfbuzz, const char*, hb_blob_get_data,
                     (hb_blob_t * blob, unsigned int* length), (blob, length))
KOLVEX_LAZY_FUNCTION(harfbuzz, hb_blob_t*, hb_face_reference_table,
                     (const hb_face_t* face, hb_tag_t tag), (face, tag))
KOLVEX_LAZY_FUNCTION(harfbuzz, hb_face_t*, hb_font_get_face, (hb_font_t * font), (font))
