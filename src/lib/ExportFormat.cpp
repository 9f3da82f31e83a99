/*
 * Splits a requested export format into a lowercase kind and, for PNG, a resolution. An empty
 * format falls back to the path's extension. Whether the kind is one that can be written is not
 * checked here, except that a colon is accepted only after "png".
 */
#include "lib/ExportFormat.h"

#include <charconv>
#include <cmath>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

constexpr double kMostPngDpi = 4800;

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

ExportFormat ReadExportFormat(const std::string& path, const std::string& format) {
  ExportFormat out;
  if (format.empty()) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a directory: "out.d/report" has no extension and
    // throws.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
      throw KolvexError("ERROR: Falta el formato de exportacion de " + path);
    out.Kind = Lowered(path.substr(dot + 1));
    return out;
  }
  const std::size_t colon = format.find(':');
  out.Kind = Lowered(format.substr(0, colon));
  if (colon == std::string::npos) return out;
  if (out.Kind != "png") throw KolvexError("ERROR: Formato de exportacion desconocido: " + format);
  // Locale-free: "png:203.2" means the same under every locale.
  const std::string number = format.substr(colon + 1);
  double dpi = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), dpi);
  // The whole text must be a number: "300dpi" stops at the "d" and is refused. The range test is
  // negated so that NaN, which fails every comparison, is refused too.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      !(dpi >= 1 && dpi <= kMostPngDpi))
    throw KolvexError("ERROR: Resolucion de PNG no valida: " + number +
                      " (de 1 a 4800 puntos por pulgada)");
  out.PngDpi = dpi;
  return out;
}

}  // namespace kolvex
