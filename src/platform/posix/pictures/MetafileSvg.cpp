#include "platform/posix/pictures/MetafileSvg.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/KolvexError.h"
#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

[[noreturn]] void Unreadable(PictureKind kind) {
  throw KolvexError(std::string("ERROR: La imagen ") + PictureKindName(kind) + " no se puede leer");
}

// Both libraries only read the bytes, though their prototypes say otherwise.
template <typename T>
T* Readable(const std::vector<uint8_t>& bytes) {
  return reinterpret_cast<T*>(const_cast<uint8_t*>(bytes.data()));
}

// libwmf's SVG links its bitmaps with xlink: without declaring the prefix,
// and copies the metafile's 8-bit text as it is: declared and made UTF-8
// (the metafile's text is Windows-1252, the rest of the SVG is ASCII).
std::string WellFormedWmfSvg(const std::string& svg) {
  std::string text = ToUtf8(svg);
  constexpr std::string_view kXlink = "xmlns:xlink=";
  const std::size_t root = text.find("<svg");
  if (root != std::string::npos && text.find(kXlink) == std::string::npos)
    text.insert(root + 4, " xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
  return text;
}

std::string WmfToSvg(const std::vector<uint8_t>& bytes) {
  // Quiet: libwmf otherwise reports on the host's standard error.
  constexpr unsigned long kFlags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  wmfAPI* api = nullptr;
  if (wmf_api_create(&api, kFlags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    Unreadable(PictureKind::Wmf);
  }
  std::unique_ptr<wmfAPI, decltype(&wmf_api_destroy)> owner(api, wmf_api_destroy);
  wmf_svg_t* svg = WMF_SVG_GetData(api);
  // Pictures inside the metafile go into the SVG itself, never into files.
  svg->flags |= WMF_SVG_INLINE_IMAGES;
  char description[] = "Kolvex";
  svg->Description = description;
  wmfD_Rect bounds{};
  unsigned int width = 0, height = 0;
  wmf_error_t error =
      wmf_mem_open(api, Readable<unsigned char>(bytes), static_cast<long>(bytes.size()));
  if (error == wmf_E_None) error = wmf_scan(api, 0, &bounds);
  if (error == wmf_E_None) error = wmf_display_size(api, &width, &height, 96, 96);
  if (error != wmf_E_None || width == 0 || height == 0) Unreadable(PictureKind::Wmf);
  svg->out = wmf_stream_create(api, nullptr);  // into memory that the API owns
  svg->bbox = bounds;
  svg->width = width;
  svg->height = height;
  error = wmf_play(api, 0, &bounds);
  char* text = nullptr;
  unsigned long length = 0;
  wmf_stream_destroy(api, svg->out, &text, &length);
  std::string result = error == wmf_E_None && text ? std::string(text, length) : std::string();
  wmf_mem_close(api);
  if (result.empty()) Unreadable(PictureKind::Wmf);
  return WellFormedWmfSvg(result);
}

std::string EmfToSvg(const std::vector<uint8_t>& bytes) {
  char nameSpace[] = "";
  generatorOptions options{};
  options.nameSpace = nameSpace;
  options.emfplus = true;
  options.svgDelimiter = true;
  char* text = nullptr;
  size_t length = 0;
  int ok = emf2svg(Readable<char>(bytes), bytes.size(), &text, &length, &options);
  std::string result = ok == 1 && text ? std::string(text, length) : std::string();
  std::free(text);
  if (result.empty()) Unreadable(PictureKind::Emf);
  return result;
}

}  // namespace

std::string MetafileToSvg(PictureKind kind, const std::vector<uint8_t>& bytes) {
  return kind == PictureKind::Wmf ? WmfToSvg(bytes) : EmfToSvg(bytes);
}

}  // namespace kolvex
