#pragma once
// The portable PDF writer's platform for tests and benchmarks: faces from the
// font files fontconfig finds (Liberation for Arial and Courier New).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PaintTestTools.h"
#include "engine/TextMetrics.h"
#include "engine/Units.h"
#include "render/PdfPlatform.h"
#include "render/TrueTypeFont.h"

namespace kolvex::testing {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs of spaces as one, so columns of a tool's output can be matched.
inline std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

inline std::string FontFile(const std::string& pattern) {
  std::string file = RunCommand("fc-match -f '%{file}' '" + pattern + "'");
  return std::filesystem::exists(file) ? file : "";
}

// Faces from files; advances are the face's own times a factor, so a test
// can tell the layout's advances from the face's.
class FilePlatform : public PdfPlatform, public TextMetrics {
 public:
  double AdvanceScale = 1;
  bool NoFaces = false;
  bool RegularFacesOnly = false;  // as a family that has no bold face

  TextMetrics& Metrics() override { return *this; }
  FontMetrics Metrics(const PageFont& font) override {
    return {font.SizePt * 0.9 / kPointsPerMM, font.SizePt * 0.2 / kPointsPerMM,
            font.SizePt * 1.15 / kPointsPerMM};
  }
  double Width(const PageFont& font, std::string_view utf8) override {
    double width = 0;
    auto face = Face(font);
    for (unsigned char c : utf8)
      if (c < 0x80 || c >= 0xC0) width += AdvanceMM(*face, font, c < 0x80 ? c : 'n');
    return width;
  }
  PageRect Ink(const PageFont& font, std::string_view utf8) override {
    const FontMetrics cell = Metrics(font);  // the cell: these tests draw no pixels
    return {0, -cell.AscentMM, Width(font, utf8), cell.AscentMM + cell.DescentMM};
  }

  std::shared_ptr<const TrueTypeFont> Face(const PageFont& font) override {
    if (NoFaces) return nullptr;
    const bool mono = font.Family == "Courier New";
    const std::string pattern = std::string(mono ? "Liberation Mono" : "Liberation Sans") +
                                ((font.Style & fsBold) && !RegularFacesOnly ? ":bold" : ":regular");
    auto& face = faces_[pattern];
    if (!face) {
      const std::string file = FontFile(pattern);
      face = std::make_shared<TrueTypeFont>(TrueTypeFont::ReadFile(ReadBytes(file)), pattern);
    }
    return face;
  }
  void Advances(const PageFont& font, std::u16string_view text, std::vector<double>& out) override {
    out.clear();
    auto face = Face(font);
    for (char16_t unit : text) out.push_back(AdvanceMM(*face, font, unit));
  }
  // A fake "bitmap" whose bytes are its colour: red, green, blue.
  std::vector<uint8_t> RgbRows(const TPicture& picture, int width, int height) override {
    ++drawn;
    std::vector<uint8_t> rows;
    for (int i = 0; i < width * height; ++i)
      rows.insert(rows.end(), picture.Bytes.begin(), picture.Bytes.begin() + 3);
    return rows;
  }
  int drawn = 0;

 private:
  double AdvanceMM(const TrueTypeFont& face, const PageFont& font, char32_t c) const {
    return face.Advance(face.GlyphFor(c)) * AdvanceScale / face.UnitsPerEm() * font.SizePt /
           kPointsPerMM;
  }
  std::map<std::string, std::shared_ptr<const TrueTypeFont>> faces_;
};

}  // namespace kolvex::testing
