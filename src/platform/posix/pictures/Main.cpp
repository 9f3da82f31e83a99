// kolvex-pictures: decodes one picture for the library, in a process of its
// own. The system's decoders (gdk-pixbuf, librsvg, libwmf, libemf2svg) may
// abort, panic or allocate without bound on a damaged file; here that ends
// this process only, and the library reports the picture as damaged.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "engine/PictureDecoderChecks.h"
#include "platform/posix/PictureDecoderProtocol.h"
#include "platform/posix/pictures/PixbufDecoder.h"

namespace kolvex {
namespace {

void Limit(int resource, rlim_t value) {
  rlimit limit{value, value};
  setrlimit(resource, &limit);
}

void ApplyLimits() {
  Limit(RLIMIT_CORE, 0);  // a crash leaves no core file behind
  Limit(RLIMIT_CPU, kPictureDecoderCpuSeconds);
#ifndef KOLVEX_SANITIZED  // the sanitizers reserve terabytes of address space
  Limit(RLIMIT_AS, kPictureDecoderMemory);
#endif
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void WriteAll(const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);  // the library stopped listening
    at += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The picture's bytes: the rest of the input, no more than a picture may hold.
bool ReadPicture(std::vector<uint8_t>& bytes) {
  uint8_t block[1 << 16];
  while (true) {
    ssize_t n = read(STDIN_FILENO, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxPictureBytes) return false;
    bytes.insert(bytes.end(), block, block + n);
  }
}

void Fail(const std::string& text) {
  PictureAnswer answer;
  answer.Failed = 1;
  answer.TextLength = static_cast<uint32_t>(std::min<std::size_t>(text.size(), kMaxAnswerText));
  WriteAll(&answer, sizeof answer);
  WriteAll(text.data(), answer.TextLength);
}

// Rows in cairo's premultiplied ARGB32, written one at a time.
void WritePixels(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const guchar* in = source + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, in += channels) {
      uint32_t a = alpha ? in[3] : 255;
      auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | premultiply(in[0]) << 16 | premultiply(in[1]) << 8 | premultiply(in[2]);
    }
    WriteAll(row.data(), row.size() * sizeof(uint32_t));
  }
}

int Run() {
  ApplyLimits();
  PictureRequest request;
  if (!ReadAll(STDIN_FILENO, &request, sizeof request) || request.Magic != kPictureRequestMagic ||
      request.Format > static_cast<uint8_t>(PictureFormat::Jpeg))
    return 2;
  TPicture picture;
  picture.Format = static_cast<PictureFormat>(request.Format);
  if (!ReadPicture(picture.Bytes)) return 2;
  try {
    const PictureShape shape = CheckPictureBytes(picture.Format, picture.Bytes);
    const DecodedPixels decoded =
        DecodePixels(picture, shape.Kind, DecodeSize{request.Rule, request.Width, request.Height});
    PictureAnswer answer;
    answer.NaturalWidth = decoded.NaturalWidth;
    answer.NaturalHeight = decoded.NaturalHeight;
    answer.Width = gdk_pixbuf_get_width(decoded.Pixbuf.get());
    answer.Height = gdk_pixbuf_get_height(decoded.Pixbuf.get());
    WriteAll(&answer, sizeof answer);
    WritePixels(decoded.Pixbuf.get());
  } catch (const std::bad_alloc&) {
    Fail("ERROR: No hay memoria para la imagen");
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  return 0;
}

}  // namespace
}  // namespace kolvex

int main() { return kolvex::Run(); }
