#include "platform/ScratchFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

std::string Reason(int error) { return std::strerror(error); }

class PosixScratchFile final : public ScratchFile {
 public:
  PosixScratchFile(int fd, std::string folder) : fd_(fd), folder_(std::move(folder)) {}
  ~PosixScratchFile() override { ::close(fd_); }
  PosixScratchFile(const PosixScratchFile&) = delete;
  PosixScratchFile& operator=(const PosixScratchFile&) = delete;

  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    const uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t written = ::pwrite(fd_, data, left, static_cast<off_t>(offset));
      if (written < 0 && errno == EINTR) continue;
      // A full disk may first take part of the bytes, then refuse the rest.
      if (written <= 0) Fail("escribir", written < 0 ? errno : ENOSPC);
      data += written;
      left -= static_cast<std::size_t>(written);
      offset += static_cast<uint64_t>(written);
    }
  }

  void ReadAt(uint64_t offset, std::span<uint8_t> bytes) override {
    uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t got = ::pread(fd_, data, left, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) Fail("leer", got < 0 ? errno : EIO);
      data += got;
      left -= static_cast<std::size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
  }

 private:
  [[noreturn]] void Fail(const char* what, int error) const {
    throw KolvexError(std::string("ERROR: No se puede ") + what +
                      " el archivo temporal de las paginas en " + folder_ + " (" + Reason(error) +
                      ")");
  }

  int fd_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<ScratchFile> OpenScratchFile() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
  // Never named where a filesystem can: no name to find, nothing left behind.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {  // a filesystem without unnamed files
    std::string name = folder + "/kolvex-pages-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) {
    throw KolvexError("ERROR: No se puede crear el archivo temporal de las paginas en " + folder +
                      " (" + Reason(errno) + ")");
  }
  return std::make_unique<PosixScratchFile>(fd, folder);
}

}  // namespace kolvex
