/*
 * Fills a modal dialog from the document's printer list and current choice, runs it, and hands the
 * new choice back through ChoosePrinter only when the user accepts. Any other way of closing it
 * leaves the document's choice as it was.
 */
#include "GtkPrinterDialog.h"

namespace kolvex::gtk {

void RunPrinterDialog(GtkWindow* parent, const KolvexPreviewDocument& document) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      "Configurar impresora", parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Cancelar",
      GTK_RESPONSE_CANCEL, "_Aceptar", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  int chosen = -1, copies = 1;
  document.ChosenPrinter(document.Self, &chosen, &copies);

  // Entry 0 is the system's default printer; entry i + 1 the printer of index i.
  GtkWidget* printers = gtk_combo_box_text_new();
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(printers), "Predeterminada del sistema");
  const int count = document.PrinterCount(document.Self);
  for (int i = 0; i < count; ++i) {
    // The name lasts only until the next PrinterName call, which is enough because the combo box
    // copies it. A null name still adds an entry, so later entries keep matching their indexes.
    const char* name = document.PrinterName(document.Self, i);
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(printers), name ? name : "?");
  }
  // With 3 printers, index 1 selects entry 2, while -1 or a stale 3 selects entry 0, the default.
  gtk_combo_box_set_active(GTK_COMBO_BOX(printers), chosen >= 0 && chosen < count ? chosen + 1 : 0);

  GtkWidget* copiesSpin = gtk_spin_button_new_with_range(1, 999, 1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(copiesSpin), copies);
  // Enter in this field triggers the dialog's default response, set to OK above.
  gtk_entry_set_activates_default(GTK_ENTRY(copiesSpin), TRUE);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
  GtkWidget* printerLabel = gtk_label_new_with_mnemonic("_Impresora:");
  GtkWidget* copiesLabel = gtk_label_new_with_mnemonic("_Copias:");
  gtk_label_set_mnemonic_widget(GTK_LABEL(printerLabel), printers);
  gtk_label_set_mnemonic_widget(GTK_LABEL(copiesLabel), copiesSpin);
  gtk_widget_set_halign(printerLabel, GTK_ALIGN_END);
  gtk_widget_set_halign(copiesLabel, GTK_ALIGN_END);
  gtk_grid_attach(GTK_GRID(grid), printerLabel, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), printers, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), copiesLabel, 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), copiesSpin, 1, 1, 1, 1);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
  gtk_widget_show_all(dialog);

  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const int entry = gtk_combo_box_get_active(GTK_COMBO_BOX(printers));
    // Entry 2 goes back as index 1; entry 0, or no active entry (-1), goes back as -1. The widgets
    // must be read before the dialog is destroyed.
    document.ChoosePrinter(document.Self, entry > 0 ? entry - 1 : -1,
                           gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(copiesSpin)));
  }
  gtk_widget_destroy(dialog);
}

}  // namespace kolvex::gtk
