#pragma once
#include <gtk/gtk.h>

#include <string>

namespace kolvex::gtk {

// The file chosen, in the file system's encoding; empty when cancelled. A
// name typed without an extension gets the format's.
std::string ChooseSavedReportToWrite(GtkWindow* parent);
std::string ChooseSavedReportToRead(GtkWindow* parent);
// Offers the formats (null-terminated); the format is the name's extension
// when it is one of them, else the filter chosen.
bool ChooseExport(GtkWindow* parent, const char* const* formats, std::string& path,
                  std::string& format);

}  // namespace kolvex::gtk
