// kolvex-pictures: decodes pictures for the library, one after the other,
// in a process of its own. The system's decoders (gdk-pixbuf, librsvg, libwmf, libemf2svg) may
// abort, panic or allocate without bound on a damaged file; here that ends
// this process only, and the library reports the picture as damaged.
#include <poll.h>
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
#ifndef KOLVEX_SANITIZED  // the sanitizers reserve terabytes of address space
  Limit(RLIMIT_AS, kPictureDecoderMemory);
#endif
}

// Each picture gets its own seconds of processor time: SIGXCPU beyond them.
void LimitTimeOfNextPicture() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  rlimit limit{};
  getrlimit(RLIMIT_CPU, &limit);
  limit.rlim_cur = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1 +
                                       kPictureDecoderCpuSeconds);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
    limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_CPU, &limit);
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

// Waits for the next request; false when the library is gone or idle too long.
bool NextRequest(PictureRequest& request) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready;
  do ready = poll(&input, 1, kPictureDecoderIdleSeconds * 1000);
  while (ready < 0 && errno == EINTR);
  return ready > 0 && ReadAll(STDIN_FILENO, &request, sizeof request) &&
         request.Magic == kPictureRequestMagic &&
         request.Format <= static_cast<uint8_t>(PictureFormat::Jpeg) &&
         request.Form <= PixelForm::RgbOverWhite && request.Length <= kMaxPictureBytes;
}

void Fail(const std::string& text) {
  PictureAnswer answer;
  answer.Failed = 1;
  answer.TextLength = static_cast<uint32_t>(std::min<std::size_t>(text.size(), kMaxAnswerText));
  WriteAll(&answer, sizeof answer);
  WriteAll(text.data(), answer.TextLength);
}

// Rows in the form asked, written one at a time.
void WritePixels(GdkPixbuf* pixbuf, PixelForm form) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<uint32_t> argb(form == PixelForm::CairoArgb ? width : 0);
  std::vector<uint8_t> rgb(form == PixelForm::RgbOverWhite ? 3 * width : 0);
  for (int y = 0; y < height; ++y) {
    const guchar* in = source + static_cast<std::ptrdiff_t>(y) * stride;
    uint8_t* out = rgb.data();
    for (int x = 0; x < width; ++x, in += channels) {
      const uint32_t a = alpha ? in[3] : 255;
      if (form == PixelForm::CairoArgb) {
        auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
        argb[x] = a << 24 | premultiply(in[0]) << 16 | premultiply(in[1]) << 8 | premultiply(in[2]);
      } else {
        for (int c = 0; c < 3; ++c)
          *out++ = static_cast<uint8_t>((in[c] * a + 255 * (255 - a) + 127) / 255);
      }
    }
    if (form == PixelForm::CairoArgb)
      WriteAll(argb.data(), argb.size() * sizeof(uint32_t));
    else
      WriteAll(rgb.data(), rgb.size());
  }
}

void Answer(const PictureRequest& request, const TPicture& picture) {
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
    WritePixels(decoded.Pixbuf.get(), request.Form);
  } catch (const std::bad_alloc&) {
    Fail("ERROR: No hay memoria para la imagen");
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

int Run() {
  ApplyLimits();
  TPicture picture;
  for (PictureRequest request; NextRequest(request);) {
    picture.Format = static_cast<PictureFormat>(request.Format);
    picture.Bytes.resize(request.Length);
    if (!ReadAll(STDIN_FILENO, picture.Bytes.data(), picture.Bytes.size())) return 2;
    LimitTimeOfNextPicture();
    Answer(request, picture);
  }
  return 0;
}

}  // namespace
}  // namespace kolvex

int main() { return kolvex::Run(); }
