// Prints what a saved report (.kvx) holds, one line per page and per item,
// read with the library's own reader. Positions are printed to 0.01 mm, so
// that two reports can be compared in content and, with a tolerance, in place.
//   kvx_dump FILE.kvx
#include <cstdio>
#include <exception>
#include <string>
#include <variant>

#include "engine/SavedReport.h"

namespace {

using namespace kolvex;

// Loads one saved report and writes it to standard output as tab-separated lines: a totals line,
// then for each page a header followed by its items in stored order. A visitor picks the Print
// overload that fits each item's type, and those overloads share small helpers that turn fonts,
// pens and picture bytes into text.
std::string Font(const PageFont& font) {
  return font.Family + " " + std::to_string(font.SizePt) + " " + std::to_string(font.Style);
}

// Style goes out as its number and colour as at least six hex digits, so style 0, width 0.25 and
// colour 255 give "pen 0 0.25 0000FF".
std::string Pen(const PenSpec& pen) {
  char text[64];
  std::snprintf(text, sizeof text, "pen %d %.2f %06X", static_cast<int>(pen.Style), pen.WidthMM,
                static_cast<unsigned>(pen.Color));
  return text;
}

// FNV-1a: enough to tell two pictures' bytes apart.
unsigned long long Digest(const std::vector<uint8_t>& bytes) {
  unsigned long long h = 1469598103934665603ULL;
  // The product wraps modulo 2^64, which unsigned arithmetic defines, so builds agree. Empty input
  // returns the starting value.
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ULL;
  return h;
}

void Print(const TextItem& item) {
  std::printf("text\t%s\t%d\t%s\t%06X\tclip %.2f %.2f %.2f %.2f\tx %.2f\tbaseline %.2f\n",
              item.Text.c_str(), static_cast<int>(item.Deferred), Font(item.Font).c_str(),
              static_cast<unsigned>(item.Color), item.Clip.X, item.Clip.Y, item.Clip.W, item.Clip.H,
              item.X, item.Baseline);
}
void Print(const LineItem& item) {
  std::printf("line\t%s\t%.2f %.2f %.2f %.2f\n", Pen(item.Pen).c_str(), item.X1, item.Y1, item.X2,
              item.Y2);
}
void Print(const RectItem& item) {
  std::printf("rect\t%s\t%d %06X\t%.2f %.2f %.2f %.2f\n", Pen(item.Pen).c_str(), item.Filled,
              static_cast<unsigned>(item.Fill), item.Rect.X, item.Rect.Y, item.Rect.W, item.Rect.H);
}
void Print(const EllipseItem& item) {
  std::printf("ellipse\t%s\t%d %06X\t%.2f %.2f %.2f %.2f\n", Pen(item.Pen).c_str(), item.Filled,
              static_cast<unsigned>(item.Fill), item.Rect.X, item.Rect.Y, item.Rect.W, item.Rect.H);
}
void Print(const ImageItem& item) {
  // An item may hold no picture, so this test must precede every use of the pointer below.
  if (!item.Picture) {
    std::printf("image\tnone\n");
    return;
  }
  std::printf("image\t%d %dx%d %016llx\t%.2f %.2f %.2f %.2f\n",
              static_cast<int>(item.Picture->Format), item.Picture->Width, item.Picture->Height,
              Digest(item.Picture->Bytes), item.Dest.X, item.Dest.Y, item.Dest.W, item.Dest.H);
}
void Print(const BarsItem& item) {
  std::printf("bars\t%zu %06X", item.Bars.size(), static_cast<unsigned>(item.Color));
  // Only the horizontal place and width are written: a bar at 10 mm, 0.5 mm wide, adds "
  // 10.00/0.50".
  for (const PageRect& bar : item.Bars) std::printf(" %.2f/%.2f", bar.X, bar.W);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvx_dump FILE.kvx\n");
    return 2;
  }
  try {
    // Loading finishes before anything is printed, so a report that fails to load leaves standard
    // output empty and exits with 1.
    const SavedDocument document = LoadReport(argv[1]);
    std::printf("totals\t%d detail\t%d pages\n", document.Totals.DetailCount,
                document.Totals.PageCount);
    for (const Page& page : document.Pages) {
      std::printf("page\t%.2f x %.2f\t%zu items\n", page.WidthMM, page.LengthMM, page.Items.size());
      // A new item type needs its own Print overload declared above main, or this call won't
      // compile.
      for (const PageItem& item : page.Items) std::visit([](const auto& it) { Print(it); }, item);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
