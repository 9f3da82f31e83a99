#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/Page.h"
#include "engine/Picture.h"

namespace kolvex {

class PdfObjectWriter;
class PdfPlatform;

// The pictures of a document as image objects, each written once however
// many pages show it: a JPEG as its own bytes, every other picture as the
// system draws it, a metafile at the size it is shown.
class PdfImageSet {
 public:
  PdfImageSet(PdfObjectWriter& writer, PdfPlatform& platform)
      : writer_(writer), platform_(platform) {}

  // The resource name (Im1, Im2...) of the picture shown at `dest`;
  // throws KolvexError when it cannot be drawn.
  const std::string& Name(const std::shared_ptr<const TPicture>& picture, const PageRect& dest);
  std::string ResourceEntries() const;  // "/Im1 7 0 R ..."

 private:
  struct Written {
    std::shared_ptr<const TPicture> Picture;  // kept, so its address is not reused
    std::string Name;
    int Object = 0;
  };
  void WriteRaster(const TPicture& picture, int width, int height, int object);

  PdfObjectWriter& writer_;
  PdfPlatform& platform_;
  std::map<std::tuple<const TPicture*, int, int>, Written> images_;
};

}  // namespace kolvex
