// gdk-pixbuf, opened when the first picture is decoded.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/posix/LazyLibrary.h"

namespace {
// One library object serves every entry below, and the unnamed namespace keeps it private to this
// source.
kolvex::LazyLibrary pixbuf("libgdk_pixbuf-2.0.so.0");
}

// Each entry spells out a function's return type, name and parameter list, and then the parameter
// names once more as the arguments to pass on. Both lists have to match the declaration in the
// gdk-pixbuf header included above in types and order: gdk_pixbuf_loader_set_size, for instance,
// takes width before height, and since both are int the compiler would not notice them swapped in
// the argument list.
KOLVEX_LAZY_FUNCTION(pixbuf, GType, gdk_pixbuf_get_type, (void), ())
KOLVEX_LAZY_FUNCTION(pixbuf, int, gdk_pixbuf_get_bits_per_sample, (const GdkPixbuf* p), (p))
KOLVEX_LAZY_FUNCTION(pixbuf, gboolean, gdk_pixbuf_get_has_alpha, (const GdkPixbuf* p), (p))
KOLVEX_LAZY_FUNCTION(pixbuf, int, gdk_pixbuf_get_height, (const GdkPixbuf* p), (p))
KOLVEX_LAZY_FUNCTION(pixbuf, int, gdk_pixbuf_get_n_channels, (const GdkPixbuf* p), (p))
KOLVEX_LAZY_FUNCTION(pixbuf, int, gdk_pixbuf_get_rowstride, (const GdkPixbuf* p), (p))
KOLVEX_LAZY_FUNCTION(pixbuf, int, gdk_pixbuf_get_width, (const GdkPixbuf* p), (p))
KOLVEX_LAZY_FUNCTION(pixbuf, const guint8*, gdk_pixbuf_read_pixels, (const GdkPixbuf* p), (p))
KOLVEX_LAZY_FUNCTION(pixbuf, gboolean, gdk_pixbuf_loader_close,
                     (GdkPixbufLoader * loader, GError** error), (loader, error))
KOLVEX_LAZY_FUNCTION(pixbuf, GdkPixbuf*, gdk_pixbuf_loader_get_pixbuf, (GdkPixbufLoader * loader),
                     (loader))
KOLVEX_LAZY_FUNCTION(pixbuf, GdkPixbufLoader*, gdk_pixbuf_loader_new_with_type,
                     (const char* type, GError** error), (type, error))
KOLVEX_LAZY_FUNCTION(pixbuf, void, gdk_pixbuf_loader_set_size,
                     (GdkPixbufLoader * loader, int width, int height), (loader, width, height))
KOLVEX_LAZY_FUNCTION(pixbuf, gboolean, gdk_pixbuf_loader_write,
                     (GdkPixbufLoader * loader, const guchar* bytes, gsize count, GError** error),
                     (loader, bytes, count, error))
