#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Controls.h"
#include "engine/Font.h"
#include "engine/Page.h"
#include "engine/TextMetrics.h"
#include "engine/Units.h"

namespace kolvex {

// The dot of an output whose resolution the layout cannot know (PDF, HTML,
// a preview, a saved report): a fine printer's.
constexpr double kFineDotMM = kMMPerInch / 600;

PageFont PageFontOf(const TFont& font);

// Distance between baselines, never zero even for a font that measures nothing.
double LineStep(const FontMetrics& metrics, const PageFont& font);

struct TextLine {
  std::size_t Begin = 0;  // byte offset into the text
  std::size_t Length = 0;
  double Width = -1;  // -1 while not measured
};

struct LineBreaking {
  bool Wrap = true;
  double Width = 0;  // the field's width; only with Wrap
  std::size_t MaxLines = 1;
};

// Breaks UTF-8 text into lines, appended to out. CR, LF and CRLF always end a
// line (a final one adds no empty line). With Wrap a line breaks at spaces so
// that it stays within Width; a word is never split, and one wider than Width
// is a line of its own. Spaces where a line was broken are dropped. At most
// MaxLines lines.
void BreakLines(TextMetrics& metrics, const PageFont& font, std::string_view text,
                const LineBreaking& breaking, std::vector<TextLine>& out);

// Lays the text fields of bands as lines of TextItems.
class TextLayout {
 public:
  explicit TextLayout(TextMetrics& metrics) : metrics_(metrics) {}

  // Lays text (bytes of the values' code page) in font in the field's
  // rectangle on the page. AutoSize gives the field the width of its widest line: the left
  // edge stays, the right edge for right alignment, the centre for centred
  // text. AutoStretch lets the field grow down to maxHeight. Appends one item
  // per line that fits whole in the field (the first line always), each
  // clipped to the field; a line wider than the field keeps its alignment and
  // loses what passes the other edges. Returns the field's rectangle as laid.
  PageRect Lay(const TQRCustomLabel& field, const TFont& font, std::string_view text,
               DeferredValue deferred, PageRect rect, double maxHeight, std::vector<PageItem>& out);

  // Whether the last Lay could not show all of its text in the field: text
  // past the last line that fits its height, or a line whose glyphs' ink
  // passes an edge of the field by more than one dot of the output.
  bool Cut() const { return cut_; }
  // Where the last Lay's text had its first byte that names no character of
  // the code page (printed as U+FFFD), or npos.
  std::size_t Unnamed() const { return unnamed_; }

  // The size of the output's dot in millimetres: ink that passes a field's
  // edge by no more is not told as cut.
  void SetOutputDot(double mm) { dotMM_ = mm; }

 private:
  double LineWidth(const PageFont& font, std::string_view text, TextLine& line);
  bool TextWasCut(const TQRCustomLabel& field, const PageFont& font, const FontMetrics& fm,
                  std::string_view text, const PageRect& rect, double ascent);
  // Where Lay draws the line's left end, from the field's left edge.
  double LineX(const TQRCustomLabel& field, const PageFont& font, std::string_view text,
               TextLine& line, const PageRect& rect);
  // The line drawn from (x, baseline) of the field's top left.
  bool InkPassesField(const PageFont& font, std::string_view text, TextLine& line,
                      const PageRect& rect, double x, double baseline);

  TextMetrics& metrics_;
  double dotMM_ = kFineDotMM;
  std::string utf8_;
  std::vector<TextLine> lines_;
  bool cut_ = false;
  std::size_t unnamed_ = std::string_view::npos;
};

}  // namespace kolvex
