#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kolvex {

enum class PictureFormat : uint8_t { Bitmap, Icon, Metafile, Jpeg };

// A picture as loaded from its file: the file's bytes, kept for painters that
// embed the original, and its size in screen pixels (96 to the inch).
struct TPicture {
  PictureFormat Format = PictureFormat::Bitmap;
  std::vector<uint8_t> Bytes;
  int Width = 0;
  int Height = 0;
};

// "ERROR: Imagen danada: <source> (<reason>)": a picture that its checks or
// its decoder refused. The source is its file, empty when not known (a
// picture of a saved report); the reason an error's text, its "ERROR: " dropped.
std::string DamagedPictureText(const std::string& source, const std::string& reason);

}  // namespace kolvex
