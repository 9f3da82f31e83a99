#include "lib/ExportTarget.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "platform/DeviceIO.h"

namespace kolvex {
namespace {

bool IsSeparator(char c) {
  return c == '/' || (std::filesystem::path::preferred_separator == '\\' && c == '\\');
}

// The folder part of the path with its separator ("" for the current folder).
std::string FolderOf(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return path.substr(0, i);
  return "";
}

// The folder as the system names it: without its last separator, but for a
// root ("/", "C:\\"), which is nothing without it.
std::string FolderName(const std::string& folder) {
  const std::string name = folder.substr(0, folder.size() - 1);
  return name.empty() || name.back() == ':' ? folder : name;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

void CheckExportTarget(const std::string& path) {
  if (IsDeviceName(path)) return;
  const std::string refused = "ERROR: No se puede escribir " + path + ": ";
  if (IsFolder(path)) throw KolvexError(refused + "es una carpeta");
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !IsFolder(FolderName(folder))) {
    const std::string name = FolderName(folder);
    throw KolvexError(
        refused + (Exists(name) ? name + " no es una carpeta" : "no existe la carpeta " + name));
  }
  if (!FolderTakesNewFiles(folder))
    throw KolvexError(refused + "la carpeta " + (folder.empty() ? "actual" : FolderName(folder)) +
                      " no admite archivos nuevos");
}

}  // namespace kolvex
