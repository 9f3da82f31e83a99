#pragma once
// Payloads that QR codes on receipts and invoices carry.
#include <string>
#include <string_view>

namespace kolvex::testing {

inline std::string Repeat(std::string_view piece, std::size_t length) {
  std::string out;
  while (out.size() < length) out += piece;
  out.resize(length);
  return out;
}

// An e-invoicing authority's verification URL with its query string.
inline const std::string kInvoiceUrl =
    "https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?nif=B12345678&numserie="
    "FAC-2024%2F000123&fecha=15-03-2024&importe=1234.56&huella="
    "3C464DAF61ACB827C65FDA19F352A4E3BDC2C640E9E9FC4CC058073F38F12F60&idemisor=ES&tipo=F1&"
    "version=1.0&sistema=KOLVEX-TPV-01&instalacion=0001";

inline const std::string kLongNumber = Repeat("0123456789", 500);
inline const std::string kLongAlphanumeric = Repeat("FAC-2024/000123 $12.50 ", 400);

// Accented text and the euro sign, in the host's Windows-1252 and as UTF-8.
inline const std::string kAccents1252 = "Cami\xf3n peque\xf1o, 12,50 \x80";
inline const std::string kAccentsUtf8 = "Cami\xc3\xb3n peque\xc3\xb1o, 12,50 \xe2\x82\xac";

// 2953 bytes, the most that version 40-L holds.
inline const std::string kLargestBytes40L = Repeat("Ticket 0042, gracias por su compra. ", 2953);

}  // namespace kolvex::testing
