/*
 * Checks the start of a saved report and throws the errors of its envelope. CheckHeader tests the
 * signature, then the size, then the version, so a foreign file is refused as such before its size
 * or version is judged.
 */
#include "engine/SavedReportEnvelope.h"

#include <algorithm>
#include <string>

#include "engine/KolvexError.h"
#include "engine/SavedReportBytes.h"
#include "engine/SavedReportFormat.h"

namespace kolvex {

void CheckHeader(std::span<const uint8_t> head, uint64_t fileSize) {
  // Compares only the bytes present: a file cut after 5 correct bytes is reported as incomplete,
  // not as foreign.
  const std::size_t magicBytes = std::min(head.size(), kvx::kMagic.size());
  if (head.empty() || !std::equal(head.begin(), head.begin() + magicBytes, kvx::kMagic.begin())) {
    throw KolvexError("ERROR: El archivo no es un informe guardado de Kolvex");
  }
  if (fileSize < kvx::kHeaderSize + kvx::kChecksumSize || head.size() < kvx::kHeaderSize) {
    throw KolvexError("ERROR: El informe guardado esta incompleto");
  }
  ByteReader header(head.subspan(kvx::kMagic.size(), 4));
  const uint16_t major = header.Uint16();
  const uint16_t minor = header.Uint16();
  // Only the major version decides: with major 1 supported, 1.7 passes and 2.0 is refused.
  if (major > kvx::kMajorVersion) {
    throw KolvexError("ERROR: El informe guardado es de una version posterior (" +
                      std::to_string(major) + "." + std::to_string(minor) +
                      "); esta version lee la " + std::to_string(kvx::kMajorVersion));
  }
  if (major < kvx::kMajorVersion) {
    throw KolvexError("ERROR: Version desconocida de informe guardado (" + std::to_string(major) +
                      ")");
  }
}

void ThrowChecksumMismatch() {
  throw KolvexError(
      "ERROR: El informe guardado esta incompleto o corrupto (la suma de control no coincide)");
}

}  // namespace kolvex
