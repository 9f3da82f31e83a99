#include "base/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "base/KolvexError.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace kolvex {
namespace {

// Every temporary name has this shape and length, whatever the target's
// name: a name as long as the system allows still gets one.
constexpr char kTemporaryPrefix[] = ".kolvex-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr std::size_t kRandomDigits = 12;
constexpr std::size_t kTemporaryLength =
    sizeof kTemporaryPrefix - 1 + kRandomDigits + sizeof kTemporarySuffix - 1;

std::string RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  uint64_t bits = generator();
  for (std::size_t i = 0; i < kRandomDigits; ++i, bits >>= 4) suffix.push_back(kHex[bits & 15]);
  return suffix;
}

std::string TemporaryName() { return kTemporaryPrefix + RandomSuffix() + kTemporarySuffix; }

bool IsTemporaryName(const char* name) {
  const std::string text(name);
  return text.size() == kTemporaryLength && text.rfind(kTemporaryPrefix, 0) == 0 &&
         text.compare(text.size() - (sizeof kTemporarySuffix - 1), std::string::npos,
                      kTemporarySuffix) == 0;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Reason(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return ": no queda espacio en el disco";
    case EACCES:
    case EPERM:
#ifdef EROFS
    case EROFS:
#endif
      return ": no hay permiso de escritura";
    default:
      return "";
  }
}

#ifdef _WIN32
long WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

std::string FollowLinks(const std::string& path) { return path; }

// A temporary in use is open without sharing its deletion, so only those a
// killed process left can be deleted.
void RemoveStaleTemporaries(const std::string& directory) {
  WIN32_FIND_DATAA found;
  HANDLE search =
      FindFirstFileA((directory + kTemporaryPrefix + "*" + kTemporarySuffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (IsTemporaryName(found.cFileName)) DeleteFileA((directory + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}
#else
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }

// The file a link names is the one the user means: the link stays a link.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat facts;
    if (lstat(path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return path;
    std::string named(static_cast<std::size_t>(facts.st_size) + 256, '\0');
    ssize_t length = readlink(path.c_str(), named.data(), named.size());
    if (length < 0 || static_cast<std::size_t>(length) >= named.size()) return path;
    named.resize(static_cast<std::size_t>(length));
    path = named[0] == '/' ? named : DirectoryOf(path) + named;
  }
  return path;
}

// A temporary in use is locked by its writer, so only those a killed process
// left can be locked here.
void RemoveStaleTemporaries(const std::string& directory) {
  DIR* folder = opendir(directory.empty() ? "." : directory.c_str());
  if (!folder) return;
  while (dirent* entry = readdir(folder)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    const std::string name = directory + entry->d_name;
    int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(name.c_str());
    close(fd);
  }
  closedir(folder);
}

// Whether `name` is still the file open on `fd` (a cleaner may have removed
// it between its creation and its lock).
bool StillNamed(int fd, const std::string& name) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && lstat(name.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
         open.st_dev == named.st_dev;
}
#endif

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
  path_ = FollowLinks(target_);
  struct stat facts;
  if (stat(path_.c_str(), &facts) == 0) {
    if (S_ISDIR(facts.st_mode)) Fail("crear", EISDIR);
    // A read-only file is refused even where the system would let us replace it.
    if ((facts.st_mode & 0222) == 0)
      throw KolvexError("ERROR: No se puede escribir el archivo " + target_ +
                        ": es de solo lectura");
#ifdef _WIN32
    DWORD attributes = GetFileAttributesA(path_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      throw KolvexError("ERROR: No se puede escribir el archivo " + target_ +
                        ": es de solo lectura");
#else
    if (access(path_.c_str(), W_OK) != 0) Fail("escribir", errno);
    mode_ = static_cast<int>(facts.st_mode & 07777);
#endif
  }
  directory_ = DirectoryOf(path_);
  RemoveStaleTemporaries(directory_);
  Open();
}

OutputFile::~OutputFile() {
  Close();
  if (!committed_ && !temporary_.empty()) std::remove(temporary_.c_str());
}

void OutputFile::Fail(const char* what, int error) const {
  throw KolvexError(std::string("ERROR: No se puede ") + what + " el archivo " + target_ +
                    Reason(error));
}

void OutputFile::Close() {
  if (fd_ < 0) return;
#ifdef _WIN32
  if (_close(fd_) != 0 && !failed_) failed_ = true, error_ = errno;
#else
  if (close(fd_) != 0 && !failed_) failed_ = true, error_ = errno;
#endif
  fd_ = -1;
}

#ifdef _WIN32
void OutputFile::Open() {
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    temporary_ = directory_ + TemporaryName();
    fd_ =
        _open(temporary_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    Fail("crear", errno);
  }
}

void OutputFile::Commit() {
  Finish();
  // The file is closed to be renamed: a handle of ours would stop it.
  Close();
  if (failed_) Fail("escribir", error_);
  if (!MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw KolvexError("ERROR: No se puede reemplazar el archivo " + target_);
  committed_ = true;
}
#else
void OutputFile::Open() {
  const std::string folder = directory_.empty() ? "." : directory_;
  // Linking an unnamed file in takes /proc; without it the file gets a name now.
  if (access("/proc/self/fd", X_OK) == 0)
    fd_ = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);  // umask applies
  const int unnamedError = errno;
  if (fd_ >= 0) {
    flock(fd_, LOCK_EX);
    return;
  }
  if (unnamedError == ENOENT || unnamedError == ENOTDIR || unnamedError == EACCES ||
      unnamedError == EROFS || unnamedError == ENOSPC || unnamedError == EDQUOT)
    Fail("crear", unnamedError);
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    temporary_ = directory_ + TemporaryName();
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      if (errno != EEXIST) break;
      continue;
    }
    if (flock(fd_, LOCK_EX) == 0 && StillNamed(fd_, temporary_)) break;
    close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    Fail("crear", error);
  }
}

void OutputFile::Commit() {
  Finish();
  if (temporary_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // A new target is the file's first name: nothing is ever left.
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      committed_ = true;
      Close();
      return;
    }
    if (errno != EEXIST) Fail("crear", errno);
    // A link cannot replace a file: the file gets a name of its own first,
    // still locked, and is renamed onto the target.
    for (int attempt = 0; attempt < 8 && temporary_.empty(); ++attempt) {
      std::string name = directory_ + TemporaryName();
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        temporary_ = std::move(name);
      else if (errno != EEXIST)
        Fail("crear", errno);
    }
    if (temporary_.empty()) Fail("crear", EEXIST);
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
    throw KolvexError("ERROR: No se puede reemplazar el archivo " + target_ + Reason(errno));
  committed_ = true;
  Close();
}
#endif

bool OutputFile::Append(const void* data, std::size_t size) noexcept {
  const char* bytes = static_cast<const char*>(data);
  while (!failed_ && size > 0) {
    long written = fd_ >= 0 ? WriteSome(fd_, bytes, size) : -1;
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      error_ = written == 0 ? ENOSPC : errno;
      break;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return !failed_;
}

void OutputFile::Finish() {
  if (failed_) Fail("escribir", error_);
#ifndef _WIN32
  if (finished_) return;
  if (mode_ >= 0 && fchmod(fd_, static_cast<mode_t>(mode_)) != 0) Fail("escribir", errno);
  // On the disk before it has a name (and on a PNG set's page threads): the
  // renames are then quick, so a kill rarely finds a name to leave or a set
  // half renamed, and a power cut keeps the old file or this whole one.
  if (fdatasync(fd_) != 0 && errno != EINVAL) {
    failed_ = true;
    error_ = errno;
    Fail("escribir", error_);
  }
#endif
  finished_ = true;
}

bool FolderTakesNewFiles(const std::string& folder) {
#if defined(O_TMPFILE)
  // No name at all where the system allows it, so a kill leaves nothing.
  const int fd =
      open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
#endif
  // A temporary's own name: one a kill leaves behind, the next write removes.
  const std::string probe = folder + TemporaryName();
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) return false;
  std::fclose(file);
  std::remove(probe.c_str());
  return true;
}

}  // namespace kolvex
