/*
 * Makes a private temporary folder for one print job and holds an flock lock on it as the sign
 * that the job is alive. The constructor first sweeps the temporary directory for folders whose
 * lock is free, then creates and locks its own. The destructor deletes the folder and lets the
 * lock go.
 */
#include "platform/posix/PrintFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

constexpr char kPrefix[] = "kolvex-print-";
// 13 characters of prefix plus 6 make 19; a name of another length is never removed.
constexpr std::size_t kNameLength = sizeof kPrefix - 1 + 6;  // and mkdtemp's six

int OpenFolder(const std::filesystem::path& path) {
  // An flock lock lasts while any copy of the descriptor is open, so without O_CLOEXEC a program
  // started meanwhile could keep it held.
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether `path` is still the folder open on `fd`.
bool StillThere(int fd, const std::string& path) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
         open.st_dev == named.st_dev;
}

// A folder of ours is stale when its lock is free: its job's process is gone.
void RemoveStaleFolders(const std::filesystem::path& base) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(base, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() != kNameLength || name.rfind(kPrefix, 0) != 0) continue;
    struct stat facts;
    if (lstat(entry->path().c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode) ||
        facts.st_uid != geteuid())
      continue;
    const int fd = OpenFolder(entry->path());
    if (fd < 0) continue;
    std::error_code ignored;
    // LOCK_NB skips a live job's folder instead of waiting for that job to end.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) std::filesystem::remove_all(entry->path(), ignored);
    close(fd);
  }
}

}  // namespace

PrintFolder::PrintFolder() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  RemoveStaleFolders(base);
  for (int attempt = 0; attempt < 8 && lock_ < 0; ++attempt) {
    std::string pattern = (base / (std::string(kPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
      throw KolvexError("ERROR: No se puede crear un directorio temporal para imprimir (" +
                        std::string(std::strerror(errno)) + ")");
    // Another job's cleaner may take it between its making and its lock.
    const int fd = OpenFolder(pattern);
    // The lock waits for a cleaner that got there first; by then the folder may be deleted,
    // leaving a lock on nothing, so the path is checked again and a new name tried.
    if (fd >= 0 && flock(fd, LOCK_EX) == 0 && StillThere(fd, pattern)) {
      lock_ = fd;
      path_ = pattern;
    } else if (fd >= 0) {
      close(fd);
    }
  }
  if (lock_ < 0) throw KolvexError("ERROR: No se puede crear un directorio temporal para imprimir");
}

PrintFolder::~PrintFolder() {
  std::error_code ignored;
  // Removed while still locked, so no other job's sweep deletes it at the same time.
  std::filesystem::remove_all(path_, ignored);
  close(lock_);
}

}  // namespace kolvex
