/*
 * Shows the progress of a print and collects the user's wish to cancel it, all on the thread that
 * prints. Opening acquires GLib's default main context and closing releases it, so the two must be
 * paired on one thread. In between, each update dispatches pending events, and the handlers run
 * there set the flag that the page call reports back.
 */
#include "GtkProgressWindow.h"

#include <gtk/gtk.h>

#include <string>

#include "GtkContext.h"

// Created on opening and deleted on closing; the signal handlers hold a plain pointer to it, so it
// must outlive the widgets.
struct KolvexProgressWindow {
  GtkWidget* Window = nullptr;
  GtkWidget* Label = nullptr;
  // Once true it stays true, so cancelling can't be undone.
  bool Cancelled = false;
};

namespace kolvex::gtk {
namespace {

// Only records the wish and shows it; the window stays open until CloseGtkProgress, and the caller
// learns of it from ShowGtkProgressPage.
void Cancel(KolvexProgressWindow* progress) {
  progress->Cancelled = true;
  gtk_label_set_text(GTK_LABEL(progress->Label), "Cancelando…");
}

void SetText(KolvexProgressWindow* progress, const std::string& text) {
  gtk_label_set_text(GTK_LABEL(progress->Label), text.c_str());
  DispatchPending();
}

}  // namespace

KolvexProgressWindow* OpenGtkProgress(const char* title) {
  if (!StartGtk()) return nullptr;
  // Held until the window closes: the printing thread is GTK's meanwhile.
  if (!g_main_context_acquire(nullptr)) return nullptr;
  auto* progress = new KolvexProgressWindow;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  progress->Window = window;
  // A null or empty title leaves just "Imprimiendo".
  const std::string name = title && *title ? std::string("Imprimiendo ") + title : "Imprimiendo";
  gtk_window_set_title(GTK_WINDOW(window), name.c_str());
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(window), 16);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) {
                     Cancel(static_cast<KolvexProgressWindow*>(data));
                     // TRUE keeps GTK from destroying the window, which progress still points to.
                     return TRUE;
                   }),
                   progress);

  g_signal_connect(window, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
                     // FALSE passes other keys on, so the button still answers the keyboard.
                     if (event->keyval != GDK_KEY_Escape) return FALSE;
                     Cancel(static_cast<KolvexProgressWindow*>(data));
                     return TRUE;
                   }),
                   progress);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  progress->Label = gtk_label_new("Preparando la impresión…");
  gtk_label_set_width_chars(GTK_LABEL(progress->Label), 32);
  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancelar");
  g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     Cancel(static_cast<KolvexProgressWindow*>(data));
                   }),
                   progress);
  gtk_box_pack_start(GTK_BOX(box), progress->Label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), cancel, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_show_all(window);
  DispatchPending();
  return progress;
}

bool ShowGtkProgressPage(KolvexProgressWindow* progress, int page) {
  // After a cancel the "Cancelando…" text is kept; the dispatch below still runs.
  if (!progress->Cancelled) SetText(progress, "Generando la página " + std::to_string(page));
  DispatchPending();
  // Read after dispatching, so a click handled during this very call already returns false.
  return !progress->Cancelled;
}

void ShowGtkProgressSending(KolvexProgressWindow* progress) {
  SetText(progress, "Enviando a la impresora…");
}

void CloseGtkProgress(KolvexProgressWindow* progress) {
  gtk_widget_destroy(progress->Window);
  // Runs what the destruction left queued while progress still exists; the context is given up
  // last.
  DispatchPending();
  delete progress;
  g_main_context_release(nullptr);
}

}  // namespace kolvex::gtk
