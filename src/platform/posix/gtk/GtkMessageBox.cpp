/*
 * Shows a text in a modal dialog on the thread that may use GTK and waits there until it is
 * closed. The result stays false if GTK cannot start or the work ends early by an exception, which
 * OnGtkThread swallows.
 */
#include "GtkMessageBox.h"

#include <gtk/gtk.h>

#include "GtkContext.h"

namespace kolvex::gtk {

bool ShowGtkMessageBox(const char* text) {
  if (!StartGtk()) return false;
  bool shown = false;
  OnGtkThread([&] {
    const bool error = g_str_has_prefix(text, "ERROR:");
    // Passing the text through "%s" keeps a percent sign in it from being read as a conversion.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
                                               error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(dialog), "Kolvex");
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Without a main loop of the host's the window would stay on screen.
    DispatchPending();
    shown = true;
  });
  return shown;
}

}  // namespace kolvex::gtk
