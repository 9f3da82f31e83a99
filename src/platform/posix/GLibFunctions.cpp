// GLib and GObject, opened with the pango objects that need them, or alone
// when text is first checked as UTF-8.
#include <glib-object.h>

#include "platform/posix/LazyLibrary.h"

// gobject.h makes it a macro that keeps the argument's type; the function itself is defined here.
#undef g_object_ref

namespace {
constinit kolvex::LazyLibrary glib("libglib-2.0.so.0");
constinit kolvex::LazyLibrary gobject("libgobject-2.0.so.0");
}  // namespace

KOLVEX_LAZY_FUNCTION(glib, void, g_free, (gpointer mem), (mem))
KOLVEX_LAZY_FUNCTION(glib, gint, g_unichar_to_utf8, (gunichar c, gchar* outbuf), (c, outbuf))
KOLVEX_LAZY_FUNCTION(glib, gchar*, g_utf8_make_valid, (const gchar* str, gssize len), (str, len))
KOLVEX_LAZY_FUNCTION(glib, gboolean, g_utf8_validate,
                     (const gchar* str, gssize max_len, const gchar** end), (str, max_len, end))

KOLVEX_LAZY_FUNCTION(gobject, gpointer, g_object_ref, (gpointer object), (object))
KOLVEX_LAZY_FUNCTION(gobject, void, g_object_unref, (gpointer object), (object))
KOLVEX_LAZY_FUNCTION(gobject, GTypeInstance*, g_type_check_instance_cast,
                     (GTypeInstance * instance, GType iface_type), (instance, iface_type))
KOLVEX_LAZY_FUNCTION(gobject, gboolean, g_type_check_instance_is_a,
                     (GTypeInstance * instance, GType iface_type), (instance, iface_type))
