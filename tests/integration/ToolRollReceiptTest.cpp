// The receipt on a continuous 80 mm roll, with the QR code of its e-invoice:
// rendered through the command as a user would, then read back.
#include <sstream>

#include "ToolTestTools.h"

namespace kolvex::tool::testing {
namespace {

// Page width and length in points, from pdfinfo.
std::pair<double, double> PdfPageSize(const fs::path& pdf) {
  std::istringstream info(Capture("pdfinfo " + Quoted(pdf.string()) + " 2>/dev/null"));
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Page size:", 0) == 0) {
      std::istringstream fields(line.substr(10));
      double w = 0, h = 0;
      std::string x;
      fields >> w >> x >> h;
      return {w, h};
    }
  return {0, 0};
}

constexpr double kPointsPerMM = 72 / 25.4;

TEST_F(ToolTest, RollReceiptIsOnePageAsLongAsItsContentAndItsQrReadsBack) {
  const std::string def = Example("ticket_rollo.def");
  const std::string data = Example("ticket_rollo.json");
  ASSERT_EQ(Tool({"render", def, "--data", data, "-o", "rollo.png"}).status, 0);
  const std::string qr =
      Capture("zbarimg --raw -q " + Quoted((dir_ / "rollo.png").string()) + " 2>/dev/null");
  EXPECT_NE(qr.find("https://www2.agenciatributaria.gob.es/wlpl/TIKE-CONT/ValidarQR?nif="
                    "B12345678&numserie=T-2026-000123&fecha=23-12-2026&importe=5.15"),
            std::string::npos)
      << qr;

  ASSERT_EQ(Tool({"render", def, "--data", data, "-o", "rollo.pdf"}).status, 0);
  EXPECT_EQ(PdfPages(dir_ / "rollo.pdf"), 1);
  const auto [width, length] = PdfPageSize(dir_ / "rollo.pdf");
  EXPECT_NEAR(width, 80 * kPointsPerMM, 0.01);
  // Margins 5 + 5, header 14, three lines of 5, total 8, QR 40, footer 6.
  EXPECT_NEAR(length, (5 + 14 + 3 * 5 + 8 + 40 + 6 + 5) * kPointsPerMM, 0.01);
}

TEST_F(ToolTest, RollReceiptOfThreeThousandLinesStaysOnePage) {
  std::string lines;
  for (int i = 0; i < 3000; ++i)
    lines += std::string(i ? "," : "") + "{\"ARTICULO\": \"Articulo " + std::to_string(i) +
             "\", \"IMPORTE\": \"1.00\"}";
  Put("largo.json", "{\"LINEA\": [" + lines + "], \"TOTALES\": {\"TOTAL\": \"TOTAL 3000.00\"}}");
  ASSERT_EQ(Tool({"render", Example("ticket_rollo.def"), "--data", "largo.json", "-o", "largo.pdf"})
                .status,
            0);
  EXPECT_EQ(PdfPages(dir_ / "largo.pdf"), 1);
  EXPECT_NEAR(PdfPageSize(dir_ / "largo.pdf").second,
              (5 + 14 + 3000 * 5 + 8 + 40 + 6 + 5) * kPointsPerMM, 0.05);  // pdfinfo rounds
  const std::string text = PdfText(dir_ / "largo.pdf");
  EXPECT_NE(text.find("Articulo 2999"), std::string::npos);
  EXPECT_NE(text.find("Gracias por su compra"), std::string::npos);
}

// Drawing a page of that length once stalled for hours (every item grew the
// PDF page's analysis region by a band).
TEST_F(ToolTest, RollReceiptOfAHundredThousandLinesIsAValidPdf) {
  std::string lines;
  lines.reserve(100000 * 48);
  for (int i = 0; i < 100000; ++i)
    lines += std::string(i ? "," : "") + "{\"ARTICULO\": \"Articulo " + std::to_string(i) +
             "\", \"IMPORTE\": \"1.00\"}";
  Put("enorme.json", "{\"LINEA\": [" + lines + "]}");
  ASSERT_EQ(
      Tool({"render", Example("ticket_rollo.def"), "--data", "enorme.json", "-o", "enorme.pdf"})
          .status,
      0);
  // pdfinfo reads the whole file's structure; extracting the text of a page
  // half a kilometre long takes poppler far too long for a test.
  EXPECT_EQ(PdfPages(dir_ / "enorme.pdf"), 1);
  EXPECT_NEAR(PdfPageSize(dir_ / "enorme.pdf").second,
              (5 + 14 + 100000 * 5 + 8 + 40 + 6 + 5) * kPointsPerMM, 10.0);  // six digits
}

}  // namespace
}  // namespace kolvex::tool::testing
