/*
 * Assembles a PDF from pages painted one at a time, using object numbers reserved before the
 * objects exist. A page refers to the page tree and to one shared resource dictionary, both
 * written at the end, when pages, fonts, pictures and deferred texts are known. Totals known
 * beforehand must be set before the first page is added. The finishing call comes after the last
 * page, writes what is outstanding and commits the file.
 */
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
namespace {

// PDF measures in points, 72 to the inch, so a sheet of 25.4 x 50.8 mm gives [0 0 72 144].
std::string Box(double widthMM, double lengthMM) {
  std::string box = "[0 0 ";
  AppendPdfNumber(box, widthMM * kPointsPerMM);
  box += ' ';
  AppendPdfNumber(box, lengthMM * kPointsPerMM);
  return box + ']';
}

}  // namespace

struct PdfDocumentWriter::State {
  // A text waiting for the totals, and the form object that will draw it.
  struct DeferredText {
    // A copy, because the page it came from may be overwritten by the next one before the totals
    // are known.
    TextItem Item;
    double WidthMM = 0, LengthMM = 0;
    int Object = 0;
  };

  // Members are built in the order they are declared, so the writer, fonts and images exist before
  // the painter is handed them. The callback captures this, so a State must stay at its address.
  State(PdfPlatform& platform, const std::string& path, std::string title)
      : file(path),
        writer(file),
        fonts(writer),
        images(writer, platform),
        painter(platform, fonts, images, totals,
                [this](const TextItem& item, double lengthMM) { return Defer(item, lengthMM); }),
        titleUtf8(std::move(title)) {
    catalog = writer.Reserve();
    pageTree = writer.Reserve();
    resources = writer.Reserve();
    info = writer.Reserve();
  }

  // The painter's callback while a page is painted. The first text gets the name Fx1 and an object
  // number at once; Finish draws its content under that number.
  std::string Defer(const TextItem& item, double lengthMM) {
    deferred.push_back({item, widthMM, lengthMM, writer.Reserve()});
    std::string name = "Fx" + std::to_string(deferred.size());
    forms += "/" + name + " " + std::to_string(deferred.back().Object) + " 0 R ";
    return name;
  }

  OutputFile file;
  PdfObjectWriter writer;
  DocumentTotals totals;  // unknown until Finish, unless known from the start
  PdfFontSet fonts;
  PdfImageSet images;
  PdfPagePainter painter;
  std::string titleUtf8;
  int catalog = 0, pageTree = 0, resources = 0, info = 0;
  int pages = 0;
  double widthMM = 0;  // of the page being painted
  std::string kids, forms;
  std::vector<DeferredText> deferred;
};

PdfDocumentWriter::PdfDocumentWriter(PdfPlatform& platform, const std::string& path,
                                     const std::string& titleUtf8)
    : state_(std::make_unique<State>(platform, path, titleUtf8)) {}

// Defined here, where State is complete, as unique_ptr needs to delete it.
PdfDocumentWriter::~PdfDocumentWriter() = default;

void PdfDocumentWriter::SetKnownTotals(const DocumentTotals& totals) { state_->totals = totals; }

void PdfDocumentWriter::AddPage(const Page& page) {
  State& s = *state_;
  CheckPaperSize(page);
  // Set before painting, since Defer takes the width of a form from here.
  s.widthMM = page.WidthMM;
  const int content = s.writer.Reserve(), object = s.writer.Reserve();
  s.writer.Stream(content, "", s.painter.Paint(page));
  s.writer.Object(object, "<</Type /Page /Parent " + std::to_string(s.pageTree) +
                              " 0 R /MediaBox " + Box(page.WidthMM, page.LengthMM) +
                              " /Resources " + std::to_string(s.resources) + " 0 R /Contents " +
                              std::to_string(content) + " 0 R>>");
  s.kids += std::to_string(object) + " 0 R ";
  ++s.pages;
}

int PdfDocumentWriter::Finish(const DocumentTotals& totals) {
  State& s = *state_;
  if (s.pages == 0) throw KolvexError("ERROR: El reporte no tiene paginas");
  // Must precede the painting of the deferred texts, which were held back for these values.
  s.totals = totals;
  const std::string resources = std::to_string(s.resources) + " 0 R";
  for (const State::DeferredText& text : s.deferred)
    s.writer.Stream(text.Object,
                    "/Type /XObject /Subtype /Form /BBox " + Box(text.WidthMM, text.LengthMM) +
                        " /Resources " + resources,
                    s.painter.PaintText(text.Item, text.LengthMM));
  s.deferred.clear();
  // Follows the deferred texts, because they can use characters no page had, and a subset written
  // earlier would lack them.
  s.fonts.WriteAll();
  s.writer.Object(s.resources, "<</ProcSet [/PDF /Text /ImageB /ImageC] /Font <<" +
                                   s.fonts.ResourceEntries() + ">> /XObject <<" +
                                   s.images.ResourceEntries() + s.forms + ">>>>");
  s.writer.Object(s.pageTree,
                  "<</Type /Pages /Kids [" + s.kids + "] /Count " + std::to_string(s.pages) + ">>");
  s.writer.Object(s.catalog, "<</Type /Catalog /Pages " + std::to_string(s.pageTree) + " 0 R>>");
  std::string information = "<</Creator (Kolvex) /Producer (Kolvex)";
  if (!s.titleUtf8.empty()) information += " /Title " + PdfTextString(s.titleUtf8);
  s.writer.Object(s.info, information + ">>");
  s.writer.Finish(s.catalog, s.info);
  // Comes last, so a failure in any step above leaves the file uncommitted.
  s.file.Commit();
  return s.pages;
}

int WritePdfDocument(const PageSource& pages, const DocumentTotals& totals, PdfPlatform& platform,
                     const std::string& path, const std::string& titleUtf8) {
  // Checked before the writer is built, so an empty source does not start an output file.
  if (pages.Count() == 0) throw KolvexError("ERROR: El reporte no tiene paginas");
  PdfDocumentWriter writer(platform, path, titleUtf8);
  writer.SetKnownTotals(totals);
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    writer.AddPage(page);
  }
  return writer.Finish(totals);
}

}  // namespace kolvex
