#pragma once
#include <gtk/gtk.h>

#include <string>

namespace kolvex::gtk {

// The file chosen, in the file system's encoding; empty when cancelled. A
// name typed without an extension gets the format's.
// `label` names the saved-report format in the dialog.
std::string ChooseSavedReportToWrite(GtkWindow* parent, const char* label);
std::string ChooseSavedReportToRead(GtkWindow* parent, const char* label);
// Offers the formats (null-terminated) under their labels (one for each);
// the format is the name's extension when it is one of them, else the
// filter chosen.
bool ChooseExport(GtkWindow* parent, const char* const* formats, const char* const* labels,
                  std::string& path, std::string& format);

}  // namespace kolvex::gtk
