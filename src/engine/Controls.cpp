/*
 * Turns text into quoted literals and back, ties controls to bands and loads pictures from disk.
 * QuoteLiteral and EvaluateExpression are inverses: what the first doubles, the second undoes. A
 * picture goes through a name check, a size check, a full read and a decode in a fresh object, and
 * reaches the control only after all of them succeed.
 */
#include "engine/Controls.h"

#include <filesystem>
#include <fstream>

#include "engine/Bands.h"
#include "engine/KolvexError.h"
#include "engine/RegularFile.h"
#include "engine/SystemServices.h"

namespace kolvex {

void TQRPrintable::SetParent(TQRBand* band) {
  // Setting the same band again must not add the control to it a second time.
  if (parent_ == band) return;
  parent_ = band;
  if (band) band->AddControl(this);
}

void QuoteLiteralInto(std::string& out, std::string_view text) {
  out.clear();
  out.push_back('\'');
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
}

std::string QuoteLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  QuoteLiteralInto(out, text);
  return out;
}

// Walks between the outer quotes, taking each doubled apostrophe as one. An expression under two
// characters, such as a lone apostrophe, comes back as written, while '' gives an empty text.
std::string EvaluateExpression(const std::string& e) {
  if (e.size() < 2 || e.front() != '\'' || e.back() != '\'') return e;
  std::string out;
  out.reserve(e.size());
  for (std::size_t i = 1; i + 1 < e.size(); ++i) {
    if (e[i] == '\'') {
      // An apostrophe inside must pair with another inside, not with the closing quote: in 'a''
      // the one at index 2 has only the last character after it, so the whole expression prints as
      // written.
      if (e[i + 1] != '\'' || i + 2 == e.size()) return e;  // not one literal
      ++i;
    }
    out.push_back(e[i]);
  }
  return out;
}

namespace {

// Larger files are refused before they are read.
constexpr std::uintmax_t kMaxPictureFile = 256u << 20;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool FormatFromName(const std::string& fileName, PictureFormat& format) {
  auto dot = fileName.find_last_of('.');
  auto slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "v1.2/logo" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext;
  for (char c : fileName.substr(dot + 1)) ext.push_back(Lower(c));
  if (ext == "bmp")
    format = PictureFormat::Bitmap;
  else if (ext == "ico")
    format = PictureFormat::Icon;
  else if (ext == "wmf" || ext == "emf")
    format = PictureFormat::Metafile;
  else if (ext == "jpg" || ext == "jpeg")
    format = PictureFormat::Jpeg;
  else
    return false;
  return true;
}

}  // namespace

void TQRImage::LoadPicture(const std::string& hostName) {
  const std::string fileName = SystemFileName(hostName);
  auto picture = std::make_shared<TPicture>();
  if (!FormatFromName(fileName, picture->Format))
    throw KolvexError("ERROR: Formato de imagen desconocido: " + hostName);
  if (!IsRegularFile(fileName)) throw KolvexError("ERROR: No se puede abrir la imagen " + hostName);
  std::error_code error;
  const auto size = std::filesystem::file_size(fileName, error);
  if (error) throw KolvexError("ERROR: No se puede abrir la imagen " + hostName);
  if (size > kMaxPictureFile)
    throw KolvexError("ERROR: La imagen " + hostName + " es demasiado grande");
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw KolvexError("ERROR: No se puede abrir la imagen " + hostName);
  picture->Bytes.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(picture->Bytes.data()), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken gives fewer bytes and is refused here, before
  // decoding.
  if (in.gcount() != static_cast<std::streamsize>(size))
    throw KolvexError("ERROR: No se puede leer la imagen " + hostName);
  // The same picture again (a logo in every record): the one already decoded
  // is kept, so it is decoded and embedded once.
  if (Picture && Picture->Format == picture->Format && Picture->Bytes == picture->Bytes) return;
  try {
    SystemDecodePicture(*picture);
  } catch (const KolvexError& e) {
    throw KolvexError(DamagedPictureText(fileName, e.what()));
  }
  Picture = std::move(picture);
  // The size follows the pixels only when both are known; otherwise the control keeps its
  // rectangle.
  if (AutoSize && Picture->Width > 0 && Picture->Height > 0) {
    Size.Width = Picture->Width * kMMPerPixel;
    Size.Height = Picture->Height * kMMPerPixel;
  }
}

}  // namespace kolvex
