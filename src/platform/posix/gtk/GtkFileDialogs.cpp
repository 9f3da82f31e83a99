/*
 * Asks for the files to save, open or export with GTK's file chooser. The public functions build a
 * dialog with Chooser, add filters from FilterFor and pass it to Run, which shows it, reads the
 * answer and destroys it. Each filter carries its format as attached data, which lets ChooseExport
 * fall back on the filter in use when the file name does not settle the format.
 */
#include "GtkFileDialogs.h"

namespace kolvex::gtk {
namespace {

constexpr const char* kSavedReport = "kvx";

// Lower-case extension of the file's name; empty when it has none.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot in a directory is no extension: in "/a.b/informe" the last dot stands before the last
  // slash.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// The filter comes back with a floating reference that gtk_file_chooser_add_filter takes over, so
// callers do not release it.
GtkFileFilter* FilterFor(const char* format, const char* label) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, label ? label : format);
  const std::string pattern = std::string("*.") + format;
  gtk_file_filter_add_pattern(filter, pattern.c_str());
  // Patterns tell upper from lower case, so "*.kvx" is joined by "*.KVX".
  std::string upper = pattern;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  gtk_file_filter_add_pattern(filter, upper.c_str());
  // The filter owns this copy and frees it when it goes. Run reads it under the same key, so the
  // two strings must stay equal.
  g_object_set_data_full(G_OBJECT(filter), "kolvex-format", g_strdup(format), g_free);
  return filter;
}

GtkWidget* Chooser(GtkWindow* parent, const char* title, GtkFileChooserAction action,
                   const char* accept) {
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(title, parent, action, "_Cancelar", GTK_RESPONSE_CANCEL, accept,
                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Run needs a path in the file system, which a remote location may not have.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE)
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  return dialog;
}

// The chosen file and the format of the filter in use; false when cancelled.
bool Run(GtkWidget* dialog, std::string& path, std::string& filterFormat) {
  bool chosen = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = file;
      g_free(file);
      chosen = !path.empty();
    }
    // Filter and format belong to the dialog, so they are copied out before it is destroyed. A
    // filter without the attached format, such as the one for all files, gives an empty string.
    GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    const char* format =
        filter ? static_cast<const char*>(g_object_get_data(G_OBJECT(filter), "kolvex-format"))
               : nullptr;
    filterFormat = format ? format : "";
  }
  // Destroyed on acceptance and on cancelling alike: callers must not touch the dialog after Run.
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace

std::string ChooseSavedReportToWrite(GtkWindow* parent, const char* label) {
  GtkWidget* dialog = Chooser(parent, "Guardar informe", GTK_FILE_CHOOSER_ACTION_SAVE, "_Guardar");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), FilterFor(kSavedReport, label));
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "informe.kvx");
  std::string path, format;
  if (!Run(dialog, path, format)) return {};
  if (ExtensionOf(path).empty()) path += std::string(".") + kSavedReport;
  return path;
}

std::string ChooseSavedReportToRead(GtkWindow* parent, const char* label) {
  GtkWidget* dialog = Chooser(parent, "Abrir informe", GTK_FILE_CHOOSER_ACTION_OPEN, "_Abrir");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), FilterFor(kSavedReport, label));
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "Todos los archivos");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), all);
  std::string path, format;
  return Run(dialog, path, format) ? path : std::string();
}

bool ChooseExport(GtkWindow* parent, const char* const* formats, const char* const* labels,
                  std::string& path, std::string& format) {
  // The first format is needed below for the suggested name and as the last resort, so an empty
  // list opens no dialog.
  if (!formats || !formats[0]) return false;
  GtkWidget* dialog = Chooser(parent, "Exportar", GTK_FILE_CHOOSER_ACTION_SAVE, "_Exportar");
  for (std::size_t i = 0; formats[i]; ++i)
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog),
                                FilterFor(formats[i], labels ? labels[i] : nullptr));
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog),
                                    (std::string("informe.") + formats[0]).c_str());
  std::string filterFormat;
  if (!Run(dialog, path, filterFormat)) return false;
  // The extension is in lower case, so the formats must be too if they are to match: "informe.PDF"
  // selects "pdf" whatever the filter says.
  const std::string extension = ExtensionOf(path);
  for (const char* const* f = formats; *f; ++f)
    if (extension == *f) {
      format = extension;
      return true;
    }
  // The name did not decide, so the filter does, and the first format if the filter has none.
  format = filterFormat.empty() ? formats[0] : filterFormat;
  if (extension.empty()) path += "." + format;
  return true;
}

}  // namespace kolvex::gtk
