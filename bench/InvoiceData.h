#pragma once
// The invoice of bench/fixtures/invoice.def filled with N lines (a lot under
// every tenth) through the exports, as a host fills it.
#include <cstdint>
#include <string>

#include "kolvex.h"

namespace kolvex::bench {

inline void FillInvoice(int64_t lines) {
  const int header = FindBand("CABECERA"), line = FindBand("LINEA"), lot = FindBand("LOTE");
  AgrItem(header, 0, "Comercial Ejemplo S.A.");
  AgrItem(header, 1, "Cliente: Distribuciones del Norte");
  std::string code, description;
  for (int64_t i = 1; i <= lines; ++i) {
    code = "A" + std::to_string(100000 + i);
    description = "Articulo de prueba numero " + std::to_string(i);
    AgrItem(line, 0, code.c_str());
    AgrItem(line, 1, description.c_str());
    AgrItem(line, 2, "3");
    AgrItem(line, 3, "12.50");
    AgrItem(line, 4, "37.50");
    if (i % 10 == 0) AgrItem(lot, 0, "Lote L-2026-12");
  }
  AgrItem(FindBand("TOTALES"), 0, "TOTAL 123,456.00");
}

inline std::string InvoiceDefinition() {
  return std::string(KOLVEX_SOURCE_DIR) + "/bench/fixtures/invoice.def";
}

}  // namespace kolvex::bench
