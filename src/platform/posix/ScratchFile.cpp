/*
 * Keeps temporary data in a file that has no name, so the kernel frees it once its descriptor is
 * closed, even if the process dies. Opening tries an unnamed file first and falls back to a named
 * one unlinked at once. Reads and writes give their own offset and go through one loop that
 * finishes partial transfers or throws.
 */
#include "platform/ScratchFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

std::string Reason(int error) { return std::strerror(error); }

class PosixScratchFile final : public ScratchFile {
 public:
  // Takes over the descriptor and closes it in the destructor; the folder is kept for error texts.
  PosixScratchFile(int fd, std::string folder) : fd_(fd), folder_(std::move(folder)) {}
  ~PosixScratchFile() override { ::close(fd_); }
  PosixScratchFile(const PosixScratchFile&) = delete;
  PosixScratchFile& operator=(const PosixScratchFile&) = delete;

  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    // A full disk may first take part of the bytes, then refuse the rest.
    Repeat("escribir", ENOSPC, bytes.size(), offset, [&](std::size_t done, uint64_t at) {
      return ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at));
    });
  }

  void ReadAt(uint64_t offset, std::span<uint8_t> bytes) override {
    // A read that returns nothing has reached the end of the file before the span was full, and is
    // reported as EIO.
    Repeat("leer", EIO, bytes.size(), offset, [&](std::size_t done, uint64_t at) {
      return ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at));
    });
  }

 private:
  // Transfers until every byte has gone; none at all is the error given.
  template <class Transfer>
  void Repeat(const char* what, int none, std::size_t count, uint64_t offset,
              Transfer transfer) const {
    std::size_t done = 0;
    // Writing 10 bytes at offset 100, if the first call moves 6, the next one moves the last 4 at
    // 106. An empty span makes no call at all.
    while (done < count) {
      const ssize_t moved = transfer(done, offset + done);
      // A signal interrupted the call before any byte moved, so the same part is tried again.
      if (moved < 0 && errno == EINTR) continue;
      // errno has a meaning only after a negative result; for zero the caller's substitute is
      // used.
      if (moved <= 0) Fail(what, moved < 0 ? errno : none);
      done += static_cast<std::size_t>(moved);
    }
  }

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
  // An empty TMPDIR counts as unset.
  const std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
  // Never named where a filesystem can: no name to find, nothing left behind.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {  // a filesystem without unnamed files
    std::string name = folder + "/kolvex-pages-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs the string's own writable buffer,
    // and the unlink below then uses the real name.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    // The open descriptor keeps the file usable after its name is gone.
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) {
    throw KolvexError("ERROR: No se puede crear el archivo temporal de las paginas en " + folder +
                      " (" + Reason(errno) + ")");
  }
  return std::make_unique<PosixScratchFile>(fd, folder);
}

}  // namespace kolvex
