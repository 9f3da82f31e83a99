#include "engine/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/TextEncoding.h"
#include "engine/Units.h"

namespace kolvex {

PageFont PageFontOf(const TFont& font) {
  // A size of zero or less would give text no height at all.
  return PageFont{font.Name, static_cast<double>(std::max(font.Size, 1)), font.Style};
}

// Falls back from the line height to ascent plus descent, then to the point size: 12 points give
// about 4.23 mm. Lay divides by the result, so it must stay above zero.
double LineStep(const FontMetrics& metrics, const PageFont& font) {
  constexpr double kMinimum = 0.01;
  if (metrics.LineHeightMM > kMinimum) return metrics.LineHeightMM;
  const double extent = metrics.AscentMM + metrics.DescentMM;
  if (extent > kMinimum) return extent;
  return std::max(font.SizePt / kPointsPerMM, kMinimum);
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Breaks one paragraph (no line ends inside) of text[begin, end).
class ParagraphBreaker {
 public:
  ParagraphBreaker(TextMetrics& metrics, const PageFont& font, std::string_view text,
                   const LineBreaking& breaking, std::vector<TextLine>& out)
      : metrics_(metrics), font_(font), text_(text), breaking_(breaking), out_(out) {}

  void Break(std::size_t begin, std::size_t end) {
    // The width stays unmeasured (-1); LineWidth measures it if alignment or a check asks for it.
    if (!breaking_.Wrap) return Emit(begin, end, -1);
    const double whole = Measure(begin, end);
    if (whole <= breaking_.Width) return Emit(begin, end, whole);

    // Spaces that open the paragraph belong to its first line. A word wider
    // than the field is never split: it takes a line of its own, which the
    // field's box cuts.
    std::size_t lineBegin = begin, lineEnd = begin, i = begin;
    double lineWidth = 0;
    bool open = false;  // the line holds a word
    while (!Full()) {
      const std::size_t gapBegin = i;
      while (i < end && IsSpace(text_[i])) ++i;
      const std::size_t wordBegin = i;
      // Only spaces were left. lineEnd still marks the last word, so they stay out of the line.
      if (wordBegin == end) break;
      while (i < end && !IsSpace(text_[i])) ++i;
      if (!open) {
        lineEnd = i;
        lineWidth = Measure(lineBegin, i);
        open = true;
        continue;
      }
      // The gap is measured together with its word and added to the running width, which saves
      // measuring the whole line again. With Width 50, a line of 30 and an addition of 15 make 45
      // and stay together; 10 more would make 55 and start a new line.
      const double added = Measure(gapBegin, i);
      if (lineWidth + added <= breaking_.Width) {
        lineWidth += added;
        lineEnd = i;
        continue;
      }
      Emit(lineBegin, lineEnd, lineWidth);  // the spaces at the break are dropped
      lineBegin = wordBegin;
      lineEnd = i;
      lineWidth = Measure(wordBegin, i);
    }
    // If the last allowed line was emitted in the loop, the word that would open the next one is
    // dropped. TextWasCut notices it because it lies past the last line's end.
    if (Full()) return;
    if (open)
      Emit(lineBegin, lineEnd, lineWidth);
    else
      Emit(begin, begin, 0);  // only spaces
  }

  // Counts the lines already in out, so the limit holds across paragraphs, not for each one.
  bool Full() const { return out_.size() >= breaking_.MaxLines; }

 private:
  double Measure(std::size_t begin, std::size_t end) {
    return metrics_.Width(font_, text_.substr(begin, end - begin));
  }

  void Emit(std::size_t begin, std::size_t end, double width) {
    out_.push_back(TextLine{begin, end - begin, width});
  }

  TextMetrics& metrics_;
  const PageFont& font_;
  std::string_view text_;
  const LineBreaking& breaking_;
  std::vector<TextLine>& out_;
};

}  // namespace

void BreakLines(TextMetrics& metrics, const PageFont& font, std::string_view text,
                const LineBreaking& breaking, std::vector<TextLine>& out) {
  ParagraphBreaker breaker(metrics, font, text, breaking, out);
  std::size_t begin = 0;
  while (begin < text.size() && !breaker.Full()) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    breaker.Break(begin, end);
    // CRLF is one line end, while two LFs in a row leave an empty line between them.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    begin = end + 1;
  }
}

bool TextLayout::TextWasCut(const TQRCustomLabel& field, const PageFont& font,
                            const FontMetrics& fm, std::string_view text, const PageRect& rect,
                            double ascent) {
  // Lengths summed in floating point may overshoot by rounding.
  constexpr double kTolerance = 1e-3;
  const std::size_t shown = lines_.empty() ? 0 : lines_.back().Begin + lines_.back().Length;
  for (std::size_t i = shown; i < text.size(); ++i)
    if (!IsSpace(text[i]) && text[i] != '\r' && text[i] != '\n') return true;
  const double step = LineStep(fm, font);
  const double extent = std::max(0.0, fm.AscentMM) + std::max(0.0, fm.DescentMM);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    TextLine& line = lines_[i];
    if (line.Length == 0) continue;
    // The line's cell and advance, and how far the face's glyphs may reach
    // past them, say when a line may be cut; only then is its ink measured,
    // which tells whether it is.
    const double top = static_cast<double>(i) * step, baseline = top + ascent;
    const bool low = top + std::min(extent, step) > rect.H + kTolerance ||
                     baseline + fm.InkBelowMM > rect.H + kTolerance ||
                     baseline - fm.InkAboveMM < -kTolerance;
    const double x = LineX(field, font, text, line, rect);
    const bool wide = x - fm.InkLeftMM < -kTolerance ||
                      x + LineWidth(font, text, line) + fm.InkRightMM > rect.W + kTolerance;
    if ((low || wide) && InkPassesField(font, text, line, rect, x, baseline)) return true;
  }
  return false;
}

double TextLayout::LineX(const TQRCustomLabel& field, const PageFont& font, std::string_view text,
                         TextLine& line, const PageRect& rect) {
  if (field.Alignment == taLeftJustify) return 0;
  return AlignedLineX(rect, LineWidth(font, text, line), field.Alignment) - rect.X;
}

bool TextLayout::InkPassesField(const PageFont& font, std::string_view text, TextLine& line,
                                const PageRect& rect, double x, double baseline) {
  const PageRect ink = metrics_.Ink(font, text.substr(line.Begin, line.Length));
  if (ink.W <= 0 || ink.H <= 0) return false;  // blanks lose nothing
  const double left = x + ink.X, top = baseline + ink.Y;
  return left < -dotMM_ || left + ink.W > rect.W + dotMM_ || top < -dotMM_ ||
         top + ink.H > rect.H + dotMM_;
}

double TextLayout::LineWidth(const PageFont& font, std::string_view text, TextLine& line) {
  // Stores the measurement in the line, so later callers do not repeat it.
  if (line.Width < 0) line.Width = metrics_.Width(font, text.substr(line.Begin, line.Length));
  return line.Width;
}

PageRect TextLayout::Lay(const TQRCustomLabel& field, const TFont& textFont, std::string_view text,
                         DeferredValue deferred, PageRect rect, double maxHeight,
                         std::vector<PageItem>& out) {
  const PageFont font = PageFontOf(textFont);
  unnamed_ = std::string_view::npos;
  if (!IsAscii(text)) {
    utf8_ = ToUtf8(text, unnamed_);
    text = utf8_;
  }
  const FontMetrics fm = metrics_.Metrics(font);
  const double step = LineStep(fm, font);
  const double ascent = fm.AscentMM > 0 ? fm.AscentMM : 0.8 * step;

  const bool deferredTotal = deferred != DeferredValue::None;
  const bool stretch = field.AutoStretch && !deferredTotal;

  // Only lines that fit whole are made: in the field, or in the deepest it
  // may stretch to, and never below where the band is cut. The first line is
  // made also in a field lower than a line; the box then cuts it.
  constexpr double kFitTolerance = 1e-6;
  const double room = stretch ? maxHeight : std::min(rect.H, maxHeight);
  const double fitting =
      std::min(std::floor((room + kFitTolerance) / step), static_cast<double>(text.size() + 1));
  LineBreaking breaking;
  breaking.Wrap = field.WordWrap && !field.AutoSize && !deferredTotal;
  breaking.Width = rect.W;
  breaking.MaxLines =
      deferredTotal ? 1 : std::max<std::size_t>(1, static_cast<std::size_t>(fitting));
  lines_.clear();
  BreakLines(metrics_, font, text, breaking, lines_);
  if (deferredTotal && lines_.empty()) lines_.push_back(TextLine{0, 0, 0});  // the total alone

  if (field.AutoSize) {
    double widest = 0;
    for (TextLine& line : lines_) widest = std::max(widest, LineWidth(font, text, line));
    if (deferredTotal) widest += metrics_.Width(font, "0000000000");  // room for any count
    rect.X = AlignedLineX(rect, widest, field.Alignment);
    rect.W = widest;
  }
  if (stretch) rect.H = std::max(rect.H, static_cast<double>(lines_.size()) * step);
  cut_ = !deferredTotal && TextWasCut(field, font, fm, text, rect, ascent);

  for (std::size_t i = 0; i < lines_.size(); ++i) {
    TextLine& line = lines_[i];
    if (line.Length == 0 && !deferredTotal) continue;
    TextItem item;
    item.Clip = rect;
    item.X = rect.X + LineX(field, font, text, line, rect);
    item.Baseline = rect.Y + ascent + static_cast<double>(i) * step;
    item.Font = font;
    item.Color = textFont.Color;
    item.Text.assign(text.substr(line.Begin, line.Length));
    item.Deferred = deferred;
    item.Align = field.Alignment;
    out.emplace_back(std::move(item));
  }
  return rect;
}

}  // namespace kolvex
