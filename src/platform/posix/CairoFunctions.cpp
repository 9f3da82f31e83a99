// cairo, opened when the first page is drawn (PNG, the preview, printing).
#include <cairo.h>

#include "platform/posix/LazyLibrary.h"

namespace {
// constinit makes the compiler insist on constant initialisation, so the object is ready before
// any dynamic initialiser runs and a cairo call made from one cannot come too early for it. The
// name is the library's soname: its 2 is the number of the binary interface, not the cairo
// release, and it has to fit the interface that cairo.h declares, because the types in the entries
// below come from that header. The unnamed namespace keeps the short name cairo local to this
// source, where the entries pass it as their first argument.
constinit kolvex::LazyLibrary cairo("libcairo.so.2");
}

// Each entry gives the library object, the return type, the function's name, its parameter list
// and the same parameters as bare arguments. The last two are in parentheses so that their commas
// do not split them into further macro arguments. For cairo_line_to they are (cairo_t * cr, double
// x, double y) and (cr, x, y). Names and order must agree between the two, and types alone would
// not reveal x and y swapped, both being double. A function without parameters is written with
// (void) and (), as cairo_font_options_create is. The entries run in alphabetical order.
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_arc,
                     (cairo_t * cr, double xc, double yc, double radius, double angle1,
                      double angle2),
                     (cr, xc, yc, radius, angle1, angle2))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_clip, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_close_path, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, cairo_t*, cairo_create, (cairo_surface_t * target), (target))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_destroy, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_device_to_user, (cairo_t * cr, double* x, double* y),
                     (cr, x, y))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_fill, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, cairo_font_options_t*, cairo_font_options_create, (void), ())
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_font_options_destroy, (cairo_font_options_t * options),
                     (options))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_font_options_set_hint_metrics,
                     (cairo_font_options_t * options, cairo_hint_metrics_t hint_metrics),
                     (options, hint_metrics))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_font_options_set_hint_style,
                     (cairo_font_options_t * options, cairo_hint_style_t hint_style),
                     (options, hint_style))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_get_matrix, (cairo_t * cr, cairo_matrix_t* matrix),
                     (cr, matrix))
KOLVEX_LAZY_FUNCTION(cairo, cairo_pattern_t*, cairo_get_source, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_identity_matrix, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, cairo_surface_t*, cairo_image_surface_create,
                     (cairo_format_t format, int width, int height), (format, width, height))
KOLVEX_LAZY_FUNCTION(cairo, unsigned char*, cairo_image_surface_get_data,
                     (cairo_surface_t * surface), (surface))
KOLVEX_LAZY_FUNCTION(cairo, int, cairo_image_surface_get_height, (cairo_surface_t * surface),
                     (surface))
KOLVEX_LAZY_FUNCTION(cairo, int, cairo_image_surface_get_stride, (cairo_surface_t * surface),
                     (surface))
KOLVEX_LAZY_FUNCTION(cairo, int, cairo_image_surface_get_width, (cairo_surface_t * surface),
                     (surface))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_line_to, (cairo_t * cr, double x, double y), (cr, x, y))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_new_path, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_paint, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_pattern_set_extend,
                     (cairo_pattern_t * pattern, cairo_extend_t extend), (pattern, extend))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_pattern_set_filter,
                     (cairo_pattern_t * pattern, cairo_filter_t filter), (pattern, filter))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_rectangle,
                     (cairo_t * cr, double x, double y, double width, double height),
                     (cr, x, y, width, height))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_restore, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_save, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_scale, (cairo_t * cr, double sx, double sy), (cr, sx, sy))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_scaled_font_destroy, (cairo_scaled_font_t * scaled_font),
                     (scaled_font))
KOLVEX_LAZY_FUNCTION(cairo, cairo_scaled_font_t*, cairo_scaled_font_reference,
                     (cairo_scaled_font_t * scaled_font), (scaled_font))
KOLVEX_LAZY_FUNCTION(cairo, cairo_status_t, cairo_scaled_font_status,
                     (cairo_scaled_font_t * scaled_font), (scaled_font))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_set_dash,
                     (cairo_t * cr, const double* dashes, int num_dashes, double offset),
                     (cr, dashes, num_dashes, offset))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_set_line_cap, (cairo_t * cr, cairo_line_cap_t line_cap),
                     (cr, line_cap))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_set_line_join, (cairo_t * cr, cairo_line_join_t line_join),
                     (cr, line_join))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_set_line_width, (cairo_t * cr, double width), (cr, width))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_set_scaled_font,
                     (cairo_t * cr, const cairo_scaled_font_t* scaled_font), (cr, scaled_font))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_set_source_rgb,
                     (cairo_t * cr, double red, double green, double blue), (cr, red, green, blue))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_set_source_surface,
                     (cairo_t * cr, cairo_surface_t* surface, double x, double y),
                     (cr, surface, x, y))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_show_text_glyphs,
                     (cairo_t * cr, const char* utf8, int utf8_len, const cairo_glyph_t* glyphs,
                      int num_glyphs, const cairo_text_cluster_t* clusters, int num_clusters,
                      cairo_text_cluster_flags_t cluster_flags),
                     (cr, utf8, utf8_len, glyphs, num_glyphs, clusters, num_clusters,
                      cluster_flags))
KOLVEX_LAZY_FUNCTION(cairo, cairo_status_t, cairo_status, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, const char*, cairo_status_to_string, (cairo_status_t status), (status))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_stroke, (cairo_t * cr), (cr))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_surface_destroy, (cairo_surface_t * surface), (surface))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_surface_flush, (cairo_surface_t * surface), (surface))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_surface_mark_dirty, (cairo_surface_t * surface), (surface))
KOLVEX_LAZY_FUNCTION(cairo, cairo_status_t, cairo_surface_set_mime_data,
                     (cairo_surface_t * surface, const char* mime_type, const unsigned char* data,
                      unsigned long length, cairo_destroy_func_t destroy, void* closure),
                     (surface, mime_type, data, length, destroy, closure))
KOLVEX_LAZY_FUNCTION(cairo, cairo_status_t, cairo_surface_status, (cairo_surface_t * surface),
                     (surface))
KOLVEX_LAZY_FUNCTION(cairo, cairo_status_t, cairo_surface_write_to_png_stream,
                     (cairo_surface_t * surface, cairo_write_func_t write_func, void* closure),
                     (surface, write_func, closure))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_translate, (cairo_t * cr, double tx, double ty),
                     (cr, tx, ty))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_user_to_device, (cairo_t * cr, double* x, double* y),
                     (cr, x, y))
KOLVEX_LAZY_FUNCTION(cairo, void, cairo_user_to_device_distance,
                     (cairo_t * cr, double* dx, double* dy), (cr, dx, dy))
