/*
 * Writes a laid-out document as one HTML file with its styles and pictures inside it. The pages
 * are read twice: Collect numbers the distinct text styles, paper sizes and pictures, then Head
 * writes them once as CSS rules and SVG symbols, and PageMarkup turns each page into a section
 * that refers to them by number. Within a page, items keep their order, and each Draw calls Enter
 * to continue the open text block or SVG layer or to start another. The second reading must give
 * the same pages as the first, because the numbers are looked up without a fallback.
 */
#include "render/HtmlExport.h"

#include <cmath>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "base/OutputFile.h"
#include "engine/Units.h"
#include "render/HtmlExportMarkup.h"

namespace kolvex {
namespace {

constexpr double kMMPerPoint = kMMPerInch / 72.0;

// The baseline is placed by an empty inline block one em high that sits on
// it, with a line height of 0 for the text: the line box then starts exactly
// one em above the baseline whatever the font's ascent, so `top` can be
// computed from the size alone. Kerning and ligatures are off, as in the
// text metrics that laid the lines out.
constexpr std::string_view kStyleSheet =
    "body{margin:0;background:#808080}"
    ".p{position:relative;overflow:hidden;background:#fff;margin:0 auto 4mm}"
    ".p+.p{break-before:page}"
    ".c,.l,.g{position:absolute}"
    ".c{overflow:hidden}"
    ".l{white-space:pre;line-height:0;font-kerning:none;font-variant-ligatures:none}"
    ".l>i{display:inline-block;height:1em}"
    ".g{left:0;top:0;width:100%;height:100%;pointer-events:none}"
    ".d{position:absolute;width:0;height:0;overflow:hidden}"
    "@page{margin:0}"
    "@media print{body{background:none}.p{margin:0}}";

// The negated comparisons make a NaN width or height count as empty, which W <= 0 would let
// through.
bool IsEmpty(const PageRect& rect) { return !(rect.W > 0) || !(rect.H > 0); }

// Exact equality is enough: it decides whether the open text block can go on, and a tiny
// difference just costs another block with the same look.
bool SameRect(const PageRect& a, const PageRect& b) {
  return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H;
}

// What a text line is drawn with; the lines that share one share a CSS class.
struct TextStyle {
  std::string Family;
  double SizePt = 0;
  uint8_t Style = 0;
  TColor Color = clBlack;
  // This ordering makes the style a map key. A NaN size would break it, so LineText turns such
  // lines away before StyleOf is used as a key.
  auto operator<=>(const TextStyle&) const = default;
};

TextStyle StyleOf(const TextItem& item) {
  return {item.Font.Family, item.Font.SizePt, item.Font.Style, item.Color};
}

struct PaperSize {
  double WidthMM = 0, LengthMM = 0;
  auto operator<=>(const PaperSize&) const = default;
};

PaperSize PaperOf(const Page& page) {  // never NaN, which no ordering can hold
  auto finite = [](double mm) { return std::isfinite(mm) ? mm : 0.0; };
  return {finite(page.WidthMM), finite(page.LengthMM)};
}

// One entry per distinct picture object, however many places show it. Id is its index in pictures_
// and names its symbol.
struct EmbeddedPicture {
  std::shared_ptr<const TPicture> Picture;  // keeps the address from being reused
  int Id = 0;
  double WidthMM = 0, HeightMM = 0;  // the largest place it is drawn at
  std::string Uri;                   // empty: left out
};

// Null means that browsers cannot show the format as it is, so Collect has to convert the picture
// to PNG first.
const char* MimeType(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bitmap:
      return "image/bmp";
    case PictureFormat::Icon:
      return "image/x-icon";
    case PictureFormat::Jpeg:
      return "image/jpeg";
    case PictureFormat::Metafile:
      break;
  }
  return nullptr;
}

std::string DataUri(const char* mimeType, std::span<const uint8_t> bytes) {
  std::string uri = "data:";
  uri += mimeType;
  uri += ";base64,";
  AppendBase64(uri, bytes);
  return uri;
}

void AppendMM(std::string& out, double value) {
  AppendNumber(out, value);
  out += "mm";
}

void AppendAttribute(std::string& out, std::string_view name, double value) {
  out.push_back(' ');
  out += name;
  out += "=\"";
  AppendNumber(out, value);
  out.push_back('"');
}

void AppendRectAttributes(std::string& out, const PageRect& rect) {
  AppendAttribute(out, "x", rect.X);
  AppendAttribute(out, "y", rect.Y);
  AppendAttribute(out, "width", rect.W);
  AppendAttribute(out, "height", rect.H);
}

void AppendColorAttribute(std::string& out, std::string_view name, TColor color) {
  out.push_back(' ');
  out += name;
  out += "=\"";
  AppendHexColor(out, color);
  out.push_back('"');
}

// The stroke of a pen, at least one CSS pixel wide; false when it draws nothing.
bool AppendPen(std::string& out, const PenSpec& pen, double& width) {
  if (pen.Style == psClear) return false;
  // A pen of width zero or of no finite width still draws a hairline of one pixel, as a stroke
  // width of 0 would show nothing in SVG.
  width = std::isfinite(pen.WidthMM) ? std::max(pen.WidthMM, kMMPerPixel) : kMMPerPixel;
  out += " fill=\"none\"";
  AppendColorAttribute(out, "stroke", pen.Color);
  AppendAttribute(out, "stroke-width", width);
  // The pattern is in multiples of the pen's width: a dash of 3 with a pen of 0.5 mm is written as
  // 1.5.
  std::span<const double> pattern = PenDashPattern(pen.Style);
  if (!pattern.empty()) {
    out += " stroke-dasharray=\"";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (i > 0) out.push_back(' ');
      AppendNumber(out, pattern[i] * width);
    }
    out.push_back('"');
  }
  return true;
}

// Collect must run before Head and PageMarkup, which are const and only look numbers up. The
// totals are copied, but the options are held by reference and must outlive the writer.
class HtmlWriter {
 public:
  HtmlWriter(const DocumentTotals& totals, const HtmlOptions& options)
      : totals_(totals), options_(options) {}

  // Finds the text styles, paper sizes and pictures of the whole document,
  // so that each is written once.
  void Collect(const PageSource& pages);
  std::string Head() const;
  std::string PageMarkup(const Page& page) const;

 private:
  enum class Layer { None, Text, Graphics };

  // What changes while one page is written: the markup so far, the layer left open and, for a text
  // layer, its clip. Keeping it out of the writer lets PageMarkup be const.
  struct PageState {
    std::string Out;
    Layer Open = Layer::None;
    PageRect TextClip;
    const Page* Paper = nullptr;
  };

  // The text a line shows, empty when it draws nothing.
  std::string LineText(const TextItem& item) const;
  void CollectStyle(const TextItem& item);
  const EmbeddedPicture* PictureFor(const ImageItem& item) const;

  void Enter(PageState& state, Layer layer, const PageRect* clip = nullptr) const;
  void Leave(PageState& state) const;

  void Draw(PageState& state, const TextItem& item) const;
  void Draw(PageState& state, const LineItem& item) const;
  void Draw(PageState& state, const RectItem& item) const;
  void Draw(PageState& state, const EllipseItem& item) const;
  void Draw(PageState& state, const ImageItem& item) const;
  void Draw(PageState& state, const BarsItem& item) const;

  DocumentTotals totals_;
  const HtmlOptions& options_;
  // Both maps give each key the number it got when first met. They are walked in key order, so the
  // rules in the style sheet need not come out in number order.
  std::map<TextStyle, int> styles_;
  std::map<PaperSize, int> papers_;
  std::vector<EmbeddedPicture> pictures_;
  std::unordered_map<const TPicture*, std::size_t> pictureIndex_;
};

std::string HtmlWriter::LineText(const TextItem& item) const {
  // CollectStyle and Draw both rely on this test. Any line that Draw would write has therefore had
  // its style numbered; a looser test in Draw alone would make styles_.at throw.
  const double size = item.Font.SizePt;
  if (IsEmpty(item.Clip) || !std::isfinite(size) || !(size > 0)) return {};
  return item.Text + DeferredText(item.Deferred, totals_);
}

void HtmlWriter::CollectStyle(const TextItem& item) {
  // The size before insertion serves as the number, so the first style is 0 and the next new one
  // 1. For a style already present emplace changes nothing and no number is used up.
  if (!LineText(item).empty()) styles_.emplace(StyleOf(item), static_cast<int>(styles_.size()));
}

void HtmlWriter::Collect(const PageSource& pages) {
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    papers_.emplace(PaperOf(page), static_cast<int>(papers_.size()));
    for (const PageItem& item : page.Items) {
      if (const auto* text = std::get_if<TextItem>(&item)) {
        CollectStyle(*text);
      } else if (const auto* bars = std::get_if<BarsItem>(&item)) {
        // The texts under a bar code are ordinary lines inside the item, and they need their
        // styles numbered like the rest.
        for (const BarsText& shown : bars->Texts) CollectStyle(shown.Line);
      } else if (const auto* image = std::get_if<ImageItem>(&item)) {
        // The same conditions as in PictureFor, so a picture that would never show is not
        // embedded.
        if (!image->Picture || IsEmpty(image->Dest) || IsEmpty(image->Clip)) continue;
        // Pictures are told apart by address. The same object on a hundred pages is embedded once,
        // while two objects with equal bytes are embedded twice.
        auto [at, added] = pictureIndex_.emplace(image->Picture.get(), pictures_.size());
        if (added)
          pictures_.push_back({image->Picture, static_cast<int>(pictures_.size()), 0, 0, {}});
        EmbeddedPicture& picture = pictures_[at->second];
        // Width and height grow independently: places of 40 by 10 mm and 20 by 30 mm give 40 by 30
        // mm.
        picture.WidthMM = std::max(picture.WidthMM, image->Dest.W);
        picture.HeightMM = std::max(picture.HeightMM, image->Dest.H);
      }
    }
  }
  // A second pass, because the largest place of a metafile is known only after the last page.
  // Where there is no converter, or it returns nothing, Uri stays empty and the picture is left
  // out.
  for (EmbeddedPicture& picture : pictures_) {
    if (const char* mime = MimeType(picture.Picture->Format)) {
      picture.Uri = DataUri(mime, picture.Picture->Bytes);
    } else if (options_.MetafileToPng) {
      std::vector<uint8_t> png =
          options_.MetafileToPng(picture.Picture, picture.WidthMM, picture.HeightMM);
      if (!png.empty()) picture.Uri = DataUri("image/png", png);
    }
  }
}

std::string HtmlWriter::Head() const {
  std::string out = "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>";
  AppendHtmlEscaped(out, options_.TitleUtf8);
  out += "</title>\n<style>";
  out += kStyleSheet;
  // A named page rule per paper size lets a document of mixed sizes print each sheet at its own;
  // the sections choose theirs with the page property.
  for (const auto& [paper, id] : papers_) {
    out += "\n@page s" + std::to_string(id) + "{size:";
    AppendMM(out, paper.WidthMM);
    out.push_back(' ');
    AppendMM(out, paper.LengthMM);
    out += ";margin:0}";
  }
  for (const auto& [style, id] : styles_) {
    // Longhands: the font shorthand would turn kerning back on.
    out += "\n.f" + std::to_string(id) + "{font-size:";
    AppendNumber(out, style.SizePt);
    out += "pt;font-family:";
    out += CssFontFamily(style.Family);
    if (style.Style & fsBold) out += ";font-weight:bold";
    if (style.Style & fsItalic) out += ";font-style:italic";
    out += ";color:";
    AppendHexColor(out, style.Color);
    if (style.Style & (fsUnderline | fsStrikeOut)) {
      out += ";text-decoration:";
      if (style.Style & fsUnderline) out += "underline ";
      if (style.Style & fsStrikeOut) out += "line-through";
      // With underline alone the value ends in a space, which is removed here; with both it reads
      // "underline line-through".
      if (out.back() == ' ') out.pop_back();
    }
    out.push_back('}');
  }
  out += "\n</style></head><body>\n";
  bool anyPicture = false;
  for (const EmbeddedPicture& picture : pictures_) {
    // Skipped pictures keep their Id, so the numbers of the others still match. The surrounding
    // svg is opened at the first picture written, and a document without pictures gets none.
    if (picture.Uri.empty()) continue;
    if (!anyPicture) out += "<svg class=\"d\" aria-hidden=\"true\"><defs>\n";
    anyPicture = true;
    // The picture fills a symbol of 1 by 1 units with its proportions released, so each use
    // stretches it to exactly the width and height it asks for.
    out += "<symbol id=\"i" + std::to_string(picture.Id) +
           "\" viewBox=\"0 0 1 1\" preserveAspectRatio=\"none\"><image width=\"1\" height=\"1\" "
           "preserveAspectRatio=\"none\" href=\"";
    out += picture.Uri;  // base64 needs no escaping
    out += "\"/></symbol>\n";
  }
  if (anyPicture) out += "</defs></svg>\n";
  return out;
}

const EmbeddedPicture* HtmlWriter::PictureFor(const ImageItem& item) const {
  if (!item.Picture || IsEmpty(item.Dest) || IsEmpty(item.Clip)) return nullptr;
  auto at = pictureIndex_.find(item.Picture.get());
  if (at == pictureIndex_.end() || pictures_[at->second].Uri.empty()) return nullptr;
  return &pictures_[at->second];
}

std::string HtmlWriter::PageMarkup(const Page& page) const {
  PageState state;
  state.Paper = &page;
  state.Out = "<section class=\"p\" style=\"width:";
  AppendMM(state.Out, page.WidthMM);
  state.Out += ";height:";
  AppendMM(state.Out, page.LengthMM);
  // The lookup goes through PaperOf again, so a size that is not finite finds the entry Collect
  // stored for it as 0.
  state.Out += ";page:s" + std::to_string(papers_.at(PaperOf(page))) + "\">\n";
  for (const PageItem& item : page.Items)
    std::visit([&](const auto& it) { Draw(state, it); }, item);
  // The last item leaves its layer open; it has to be closed before the section is.
  Leave(state);
  state.Out += "</section>\n";
  // A member of a local is not moved on return by itself; without std::move the page's whole
  // markup would be copied.
  return std::move(state.Out);
}

// Texts go into positioned blocks and graphics into SVG layers, each opened
// only when the kind of item changes, so later items still cover earlier ones.
void HtmlWriter::Enter(PageState& state, Layer layer, const PageRect* clip) const {
  // The clip is read just for text, which is why graphics may pass none. Text with another clip
  // needs a new block, since the block does the clipping and is the origin of its lines.
  if (state.Open == layer && (layer != Layer::Text || SameRect(state.TextClip, *clip))) return;
  Leave(state);
  std::string& out = state.Out;
  if (layer == Layer::Text) {
    out += "<div class=\"c\" style=\"left:";
    AppendMM(out, clip->X);
    out += ";top:";
    AppendMM(out, clip->Y);
    out += ";width:";
    AppendMM(out, clip->W);
    out += ";height:";
    AppendMM(out, clip->H);
    out += "\">\n";
    state.TextClip = *clip;
  } else {
    // The viewBox has the page's size in millimetres, so one SVG unit is 1 mm and items write
    // their coordinates unconverted.
    out += "<svg class=\"g\" viewBox=\"0 0 ";
    AppendNumber(out, state.Paper->WidthMM);
    out.push_back(' ');
    AppendNumber(out, state.Paper->LengthMM);
    out += "\" preserveAspectRatio=\"none\" aria-hidden=\"true\">\n";
  }
  state.Open = layer;
}

void HtmlWriter::Leave(PageState& state) const {
  if (state.Open == Layer::Text) state.Out += "</div>\n";
  if (state.Open == Layer::Graphics) state.Out += "</svg>\n";
  state.Open = Layer::None;
}

void HtmlWriter::Draw(PageState& state, const TextItem& item) const {
  std::string text = LineText(item);
  if (text.empty()) return;
  Enter(state, Layer::Text, &item.Clip);
  std::string& out = state.Out;
  out += "<div class=\"l f" + std::to_string(styles_.at(StyleOf(item))) + "\" style=\"";
  // A deferred total is known only now: the completed line is aligned in its
  // field by the browser, which measures it.
  TAlignment align = item.Deferred != DeferredValue::None && text.size() > item.Text.size()
                         ? item.Align
                         : taLeftJustify;
  // Right and centred lines are placed by the clip's edge or middle and ignore item.X, which was
  // set before the total's text was added.
  if (align == taRightJustify) {
    out += "right:0";
  } else if (align == taCenter) {
    out += "left:50%;transform:translateX(-50%)";
  } else {
    out += "left:";
    AppendMM(out, item.X - item.Clip.X);
  }
  out += ";top:";
  // Top is one em above the baseline, relative to the block: a 12 pt line with its baseline at 50
  // mm in a clip starting at 40 mm gets 50 - 4.23 - 40 = 5.77 mm.
  AppendMM(out, item.Baseline - item.Font.SizePt * kMMPerPoint - item.Clip.Y);
  out += "\"><i></i>";
  AppendHtmlEscaped(out, text);
  out += "</div>\n";
}

void HtmlWriter::Draw(PageState& state, const LineItem& item) const {
  std::string element = "<line";
  AppendAttribute(element, "x1", item.X1);
  AppendAttribute(element, "y1", item.Y1);
  AppendAttribute(element, "x2", item.X2);
  AppendAttribute(element, "y2", item.Y2);
  double width;
  // The element is built apart from the page, so a clear pen leaves without opening a layer or
  // writing half a tag.
  if (!AppendPen(element, item.Pen, width)) return;
  Enter(state, Layer::Graphics);
  state.Out += element + "/>\n";
}

void HtmlWriter::Draw(PageState& state, const RectItem& item) const {
  if (IsEmpty(item.Rect)) return;
  Enter(state, Layer::Graphics);
  std::string& out = state.Out;
  // Fill and stroke are separate elements because they use different rectangles: the fill covers
  // Rect itself, the stroke follows the one PenStrokeBounds returns. The stroke comes second and
  // so lies on top.
  if (item.Filled) {
    out += "<rect";
    AppendRectAttributes(out, item.Rect);
    AppendColorAttribute(out, "fill", item.Fill);
    out += "/>\n";
  }
  std::string stroke;
  double width;
  if (!AppendPen(stroke, item.Pen, width)) return;
  out += "<rect";
  AppendRectAttributes(out, PenStrokeBounds(item.Rect, item.Pen, width));
  out += stroke + "/>\n";
}

void HtmlWriter::Draw(PageState& state, const EllipseItem& item) const {
  // Leaves the tag open, so that the caller can add the fill or the stroke before closing it.
  auto append = [](std::string& out, const PageRect& r) {
    out += "<ellipse";
    AppendAttribute(out, "cx", r.X + r.W / 2);
    AppendAttribute(out, "cy", r.Y + r.H / 2);
    AppendAttribute(out, "rx", r.W / 2);
    AppendAttribute(out, "ry", r.H / 2);
  };
  if (IsEmpty(item.Rect)) return;
  Enter(state, Layer::Graphics);
  std::string& out = state.Out;
  if (item.Filled) {
    append(out, item.Rect);
    AppendColorAttribute(out, "fill", item.Fill);
    out += "/>\n";
  }
  std::string stroke;
  double width;
  if (!AppendPen(stroke, item.Pen, width)) return;
  PageRect outline = PenStrokeBounds(item.Rect, item.Pen, width);
  // An outline without area gets no stroke, but a fill already written stays.
  if (IsEmpty(outline)) return;
  append(out, outline);
  out += stroke + "/>\n";
}

void HtmlWriter::Draw(PageState& state, const ImageItem& item) const {
  const EmbeddedPicture* picture = PictureFor(item);
  if (!picture) return;
  Enter(state, Layer::Graphics);
  std::string& out = state.Out;
  // A nested viewport in page coordinates clips the picture to its field.
  out += "<svg";
  // The viewport and its viewBox are the same rectangle, so nothing is scaled and Dest below stays
  // in page millimetres. A Dest larger than Clip is cut at the field's edges.
  AppendRectAttributes(out, item.Clip);
  out += " viewBox=\"";
  for (double v : {item.Clip.X, item.Clip.Y, item.Clip.W, item.Clip.H}) {
    AppendNumber(out, v);
    out.push_back(' ');
  }
  // The loop leaves a space after the fourth number, and that space becomes the closing quote.
  out.back() = '"';
  out += " overflow=\"hidden\"><use href=\"#i" + std::to_string(picture->Id) + "\"";
  AppendRectAttributes(out, item.Dest);
  out += "/></svg>\n";
}

void HtmlWriter::Draw(PageState& state, const BarsItem& item) const {
  // All bars go into one path, each as a closed rectangle: a bar at 10, 5 of 0.5 by 20 mm is M10
  // 5, h0.5, v20, h-0.5, z. If every bar is empty, no path is written.
  std::string path;
  for (const PageRect& bar : item.Bars) {
    if (IsEmpty(bar)) continue;
    path.push_back('M');
    AppendNumber(path, bar.X);
    path.push_back(' ');
    AppendNumber(path, bar.Y);
    path.push_back('h');
    AppendNumber(path, bar.W);
    path.push_back('v');
    AppendNumber(path, bar.H);
    path.push_back('h');
    AppendNumber(path, -bar.W);
    path.push_back('z');
  }
  if (!path.empty()) {
    Enter(state, Layer::Graphics);
    state.Out += "<path";
    AppendColorAttribute(state.Out, "fill", item.Color);
    state.Out += " d=\"" + path + "\"/>\n";
  }
  // Drawn after the bars, so that the texts lie over them; each goes through the TextItem overload
  // and opens a text block as needed.
  for (const BarsText& text : item.Texts) Draw(state, text.Line);
}

}  // namespace

int ExportHtml(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
               const HtmlOptions& options) {
  OutputFile file(path);
  HtmlWriter writer(totals, options);
  writer.Collect(pages);
  auto put = [&file](const std::string& text) { file.Append(text.data(), text.size()); };
  put(writer.Head());
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    // The same Page is refilled each time and its markup goes straight to the file, so the pages'
    // markup is never all in memory at once.
    pages.Read(i, page);
    put(writer.PageMarkup(page));
  }
  put("</body></html>\n");
  // Reached only when every page has been written; an exception before this point leaves the file
  // uncommitted.
  file.Commit();
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
