#include "parser/RepParser.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/KolvexError.h"
#include "parser/ReaderState.h"
#include "parser/ReportStatements.h"

namespace kolvex {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only a regular file: a directory, device or pipe could block or never end.
File OpenDefinition(const std::string& fileName) {
  struct stat info;
  if (fileName.empty() || stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return nullptr;
  return File(std::fopen(fileName.c_str(), "rb"));
}

}  // namespace

void LeaDefinicion(TQRep& report, const std::string& fileName, const ReadOptions& options) {
  File file = OpenDefinition(fileName);
  if (!file) return;
  std::FILE* f = file.get();
  ReaderState state(
      [f, &fileName](char* buffer, std::size_t max) {
        const std::size_t n = std::fread(buffer, 1, max, f);
        if (n == 0 && std::ferror(f))
          throw KolvexError("ERROR: No se puede leer el archivo " + fileName);
        return n;
      },
      options);
  state.SigToken();
  LeaReporte(report, state);
}

}  // namespace kolvex
