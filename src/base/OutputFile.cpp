/*
 * Writes bytes to an exclusively created temporary and swaps it in with one rename. A failed write
 * is only remembered, since Append may not throw; Finish raises it as an exception. Commit runs
 * Finish first, so a damaged temporary never reaches the target.
 */
#include "base/OutputFile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "base/KolvexError.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kolvex {
namespace {

#ifdef _WIN32
constexpr int kOpenFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
int OpenNew(const std::string& name) {
  return _open(name.c_str(), kOpenFlags, _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const char* data, std::size_t size) {
  // The count parameter is unsigned int and the result an int, so one call takes at most 1 GiB and
  // Append's loop sends the rest.
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int CloseFile(int fd) { return _close(fd); }
bool Replace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}
#else
int OpenNew(const std::string& name) {
  return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);  // umask applies
}
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
int CloseFile(int fd) { return close(fd); }
bool Replace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
#endif

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) suffix.push_back(kHex[bits & 15]);
  return suffix;
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    temporary_ = target_ + ".tmp-" + RandomSuffix();
    fd_ = OpenNew(temporary_);
    // Only a name already taken is worth another suffix; any other error would come back on each
    // attempt.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) throw KolvexError("ERROR: No se puede crear el archivo " + target_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) CloseFile(fd_);
  if (!committed_) std::remove(temporary_.c_str());
}

bool OutputFile::Append(const void* data, std::size_t size) noexcept {
  const char* bytes = static_cast<const char*>(data);
  while (!failed_ && size > 0) {
    long written = fd_ >= 0 ? WriteSome(fd_, bytes, size) : -1;
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop would never end; a short write just moves on to the
    // remaining bytes.
    if (written <= 0) {
      failed_ = true;
      break;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return !failed_;
}

void OutputFile::Finish() {
  if (fd_ >= 0) {
    // Closing can report a delayed write error, so its result counts. Clearing fd_ keeps a second
    // Finish or the destructor from closing a descriptor number that may be in use again.
    if (CloseFile(fd_) != 0) failed_ = true;
    fd_ = -1;
  }
  if (failed_) throw KolvexError("ERROR: No se puede escribir el archivo " + target_);
}

void OutputFile::Commit() {
  // Windows does not rename a file still open here, so closing comes first. If the rename fails,
  // committed_ stays false and the destructor deletes the temporary.
  Finish();
  if (!Replace(temporary_, target_))
    throw KolvexError("ERROR: No se puede reemplazar el archivo " + target_);
  committed_ = true;
}

}  // namespace kolvex
