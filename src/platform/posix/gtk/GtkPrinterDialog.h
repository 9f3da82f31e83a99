#pragma once
#include <gtk/gtk.h>

#include "WindowingApi.h"

namespace kolvex::gtk {

// "Configurar impresora": one of the installed printers, or the system's
// default, and the number of copies, for the window's prints.
void RunPrinterDialog(GtkWindow* parent, const KolvexPreviewDocument& document);

}  // namespace kolvex::gtk
