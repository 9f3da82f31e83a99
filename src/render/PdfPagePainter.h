#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

class PdfFontSet;
class TrueTypeFont;
class PdfImageSet;
class PdfPlatform;

// Turns a page's display list into the content stream of a PDF page, in
// points from the bottom left; fonts and pictures are named from the sets.
// Consecutive texts share one text object and set only the font, colour and
// rendering that change; a text is clipped to its field only when its glyphs
// reach out of it.
class PdfPagePainter {
 public:
  // A text whose deferred total is not known yet: the painter draws the form
  // object named by the call, whose content comes later from PaintText.
  using DeferFn = std::function<std::string(const TextItem& item, double pageLengthMM)>;

  PdfPagePainter(PdfPlatform& platform, PdfFontSet& fonts, PdfImageSet& images,
                 const DocumentTotals& totals, DeferFn defer = nullptr)
      : platform_(platform),
        fonts_(fonts),
        images_(images),
        totals_(totals),
        defer_(std::move(defer)) {}

  // The content of the page; throws KolvexError.
  const std::string& Paint(const Page& page);
  // The content of one text on a page of that length, with the totals as
  // they are now.
  const std::string& PaintText(const TextItem& item, double pageLengthMM);

 private:
  // What the content stream has set so far, so that nothing is set twice.
  struct TextState {
    std::size_t FontSlot = SIZE_MAX;
    double SizePt = -1;
    int64_t Fill = -1, Stroke = -1;  // TColor, -1 while unset
    double LineWidth = -1;
    int Render = 0;
    // The start of the text object's current line, in points as written.
    bool HasLine = false, Slanted = false;
    double LineX = 0, LineY = 0;
  };
  void Begin(double pageLengthMM);
  void EndText();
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
  DeferFn defer_;
  double lengthMM_ = 0;
  bool inText_ = false;  // within BT ... ET
  TextState state_;
  std::string glyphRun_;  // the text's glyphs and adjustments, as TJ shows them
  std::string out_;
  std::u16string units_;
  std::vector<double> advances_;
  std::string completed_;
  // The face of the last text's font, and its slot in the set.
  PageFont faceFont_;
  std::shared_ptr<const TrueTypeFont> face_;
  std::size_t faceSlot_ = 0;
};

}  // namespace kolvex
