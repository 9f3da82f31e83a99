#include "render/PdfDocument.h"

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "render/PaperSize.h"
#include "render/PdfFontSet.h"
#include "render/PdfImageSet.h"
#include "render/PdfObjectWriter.h"
#include "render/PdfPagePainter.h"

namespace kolvex {

int WritePdfDocument(const std::vector<Page>& pages, const DocumentTotals& totals,
                     PdfPlatform& platform, const std::string& path, const std::string& titleUtf8) {
  if (pages.empty()) throw KolvexError("ERROR: El reporte no tiene paginas");
  for (const Page& page : pages) CheckPaperSize(page);
  OutputFile file(path);
  PdfObjectWriter writer(file);
  const int catalog = writer.Reserve(), pageTree = writer.Reserve();
  const int resources = writer.Reserve(), info = writer.Reserve();
  PdfFontSet fonts(writer);
  PdfImageSet images(writer, platform);
  PdfPagePainter painter(platform, fonts, images, totals);

  std::string kids;
  for (const Page& page : pages) {
    const int content = writer.Reserve(), object = writer.Reserve();
    writer.Stream(content, "", painter.Paint(page));
    std::string box = "[0 0 ";
    AppendPdfNumber(box, page.WidthMM * kPointsPerMM);
    box += ' ';
    AppendPdfNumber(box, page.LengthMM * kPointsPerMM);
    box += ']';
    writer.Object(object, "<</Type /Page /Parent " + std::to_string(pageTree) +
                              " 0 R /MediaBox " + box + " /Resources " +
                              std::to_string(resources) + " 0 R /Contents " +
                              std::to_string(content) + " 0 R>>");
    kids += std::to_string(object) + " 0 R ";
  }
  fonts.WriteAll();
  writer.Object(resources, "<</ProcSet [/PDF /Text /ImageB /ImageC] /Font <<" +
                               fonts.ResourceEntries() + ">> /XObject <<" +
                               images.ResourceEntries() + ">>>>");
  writer.Object(pageTree, "<</Type /Pages /Kids [" + kids + "] /Count " +
                              std::to_string(pages.size()) + ">>");
  writer.Object(catalog, "<</Type /Catalog /Pages " + std::to_string(pageTree) + " 0 R>>");
  std::string information = "<</Creator (Kolvex) /Producer (Kolvex)";
  if (!titleUtf8.empty()) information += " /Title " + PdfTextString(titleUtf8);
  writer.Object(info, information + ">>");
  writer.Finish(catalog, info);
  file.Commit();
  return static_cast<int>(pages.size());
}

}  // namespace kolvex
