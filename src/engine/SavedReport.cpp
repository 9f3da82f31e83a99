#include "engine/SavedReport.h"

#include <cstdio>
#include <fstream>
#include <new>

#include "engine/KolvexError.h"
#include "engine/RegularFile.h"

namespace kolvex {

void SaveReport(const std::vector<Page>& pages, const DocumentTotals& totals, std::ostream& out) {
  const std::vector<uint8_t> bytes = EncodeReport(pages, totals);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) throw KolvexError("ERROR: No se puede escribir el informe guardado");
}

void SaveReport(const std::vector<Page>& pages, const DocumentTotals& totals,
                const std::string& path) {
  const std::string temporary = path + ".tmp";
  auto fail = [&]() {
    std::remove(temporary.c_str());
    throw KolvexError("ERROR: No se puede escribir el informe guardado: " + path);
  };
  bool written = false;
  try {
    // Narrow paths, as the host gives them: the ANSI code page on Windows.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      SaveReport(pages, totals, out);
      out.close();
      written = static_cast<bool>(out);
    }
  } catch (const KolvexError&) {
    written = false;
  } catch (const std::bad_alloc&) {
    std::remove(temporary.c_str());
    throw KolvexError("ERROR: No hay memoria para guardar el informe: " + path);
  }
  if (!written) fail();
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
#ifdef _WIN32
    // Windows' rename does not replace an existing file.
    std::remove(path.c_str());
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return;
#endif
    fail();
  }
}

SavedDocument LoadReport(const std::string& path) {
  if (!IsRegularFile(path))
    throw KolvexError("ERROR: No se puede abrir el informe guardado: " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KolvexError("ERROR: No se puede abrir el informe guardado: " + path);
  try {
    // In pieces, so the memory taken follows the bytes really there.
    std::vector<uint8_t> bytes;
    std::vector<char> chunk(1 << 16);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
      bytes.insert(bytes.end(), chunk.data(), chunk.data() + in.gcount());
    }
    if (in.bad()) throw KolvexError("ERROR: No se puede leer el informe guardado: " + path);
    return DecodeReport(bytes);
  } catch (const std::bad_alloc&) {
    throw KolvexError("ERROR: No hay memoria para leer el informe guardado: " + path);
  }
}

}  // namespace kolvex
