#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeType.h"
#include "engine/Component.h"
#include "engine/Font.h"
#include "engine/Picture.h"
#include "engine/Units.h"

namespace kolvex {

class TQRBand;

// Rectangle of a control relative to its band, in millimetres.
struct TQRSize {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

enum class ControlKind : uint8_t { Label, SysData, Expr, Shape, Image, BarCode };

class TQRPrintable : public TComponent {
 public:
  TQRPrintable(TComponent* owner, ControlKind kind, double defaultWidthPx, double defaultHeightPx)
      : TComponent(owner), kind_(kind) {
    Size.Width = defaultWidthPx * kMMPerPixel;
    Size.Height = defaultHeightPx * kMMPerPixel;
  }
  ControlKind Kind() const { return kind_; }
  bool IsText() const { return kind_ <= ControlKind::Expr; }

  TQRBand* Parent() const { return parent_; }
  // Attaches the control to a band; it takes the band's next place.
  void SetParent(TQRBand* band);

  TQRSize Size;

 private:
  ControlKind kind_;
  TQRBand* parent_ = nullptr;
};

enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TQRCustomLabel : public TQRPrintable {
 public:
  TQRCustomLabel(TComponent* owner, ControlKind kind) : TQRPrintable(owner, kind, 10, 10) {}

  std::optional<TFont> Font;  // none: the band's font
  TAlignment Alignment = taLeftJustify;
  bool AutoSize = false;
  bool AutoStretch = false;
  bool WordWrap = true;
  std::vector<std::string> Atributos;  // "TIPO=..." and "FORMATO=..." entries
};

class TQRLabel : public TQRCustomLabel {
 public:
  explicit TQRLabel(TComponent* owner) : TQRCustomLabel(owner, ControlKind::Label) {}
  std::string Caption;
};

enum TQRSysDataType : uint8_t {
  qrsTime = 0,
  qrsDate = 1,
  qrsDateTime = 2,
  qrsPageNumber = 3,
  qrsReportTitle = 4,
  qrsDetailCount = 5,
  qrsDetailNo = 6,
  qrsPageCount = 7,  // extension: the document's number of pages
};

class TQRSysData : public TQRCustomLabel {
 public:
  explicit TQRSysData(TComponent* owner) : TQRCustomLabel(owner, ControlKind::SysData) {}
  TQRSysDataType Data = qrsTime;
  std::string Text;  // printed in front of the datum
};

class TQRExpr : public TQRCustomLabel {
 public:
  explicit TQRExpr(TComponent* owner) : TQRCustomLabel(owner, ControlKind::Expr) {}
  std::string Expression;
};

// The text a string literal expression stands for: 'it''s' gives it's.
// Anything that is not one literal prints as written.
std::string EvaluateExpression(const std::string& expression);
// The literal that prints text as given (apostrophes doubled).
std::string QuoteLiteral(std::string_view text);
// The same into an existing string, reusing its memory.
void QuoteLiteralInto(std::string& out, std::string_view text);

enum TQRShapeType : uint8_t {
  qrsRectangle = 0,
  qrsCircle = 1,
  qrsVertLine = 2,
  qrsHorLine = 3,
  qrsTopAndBottom = 4,
  qrsRightAndLeft = 5,
  qrsRoundRect = 6,
};

enum TPenStyle : uint8_t {
  psSolid = 0,
  psDash = 1,
  psDot = 2,
  psDashDot = 3,
  psDashDotDot = 4,
  psClear = 5,
  psInsideFrame = 6,
};

struct TPen {
  TPenStyle Style = psSolid;
  int Width = 1;  // pixels of the device drawn on
  TColor Color = clBlack;
  bool operator==(const TPen&) const = default;
};

class TQRShape : public TQRPrintable {
 public:
  explicit TQRShape(TComponent* owner) : TQRPrintable(owner, ControlKind::Shape, 65, 65) {}
  TQRShapeType Shape = qrsRectangle;
  TPen Pen;
  TColor BrushColor = clWhite;
};

class TQRImage : public TQRPrintable {
 public:
  explicit TQRImage(TComponent* owner) : TQRPrintable(owner, ControlKind::Image, 105, 105) {}
  bool Center = false;
  bool Stretch = false;
  bool AutoSize = false;
  // Empty while no picture; replaced only by a completely loaded one.
  std::shared_ptr<const TPicture> Picture;

  // Loads a picture by the file's extension; keeps the old one and throws on failure.
  void LoadPicture(const std::string& fileName);
  void ClearPicture() { Picture.reset(); }
};

class TBarCode : public TQRPrintable {
 public:
  explicit TBarCode(TComponent* owner) : TQRPrintable(owner, ControlKind::BarCode, 80, 60) {}
  TBarType BarType = btCode39;
  std::string Text;
  bool AutoWidth = false;
  int CharWidth = 7;  // screen pixels per character position
};

}  // namespace kolvex
