#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

class PdfFontSet;
class PdfImageSet;
class PdfPlatform;

// Turns a page's display list into the content stream of a PDF page, in
// points from the bottom left; fonts and pictures are named from the sets.
class PdfPagePainter {
 public:
  PdfPagePainter(PdfPlatform& platform, PdfFontSet& fonts, PdfImageSet& images,
                 const DocumentTotals& totals)
      : platform_(platform), fonts_(fonts), images_(images), totals_(totals) {}

  // The content of the page; throws KolvexError.
  const std::string& Paint(const Page& page);

 private:
  void Draw(const TextItem& item);
  void Draw(const LineItem& item);
  void Draw(const RectItem& item);
  void Draw(const EllipseItem& item);
  void Draw(const ImageItem& item);
  void Draw(const BarsItem& item);

  void Number(double value);
  void X(double mm);
  void Y(double mm);
  void Point(double xMM, double yMM);
  void Rect(const PageRect& rect);  // "x y w h re"
  void Color(TColor color, bool stroke);
  bool Pen(const PenSpec& pen, double& widthMM);
  void Ellipse(const PageRect& rect);

  PdfPlatform& platform_;
  PdfFontSet& fonts_;
  PdfImageSet& images_;
  const DocumentTotals& totals_;
  double lengthMM_ = 0;
  std::string out_;
  std::u16string units_;
  std::vector<double> advances_;
  std::string completed_;
};

}  // namespace kolvex
