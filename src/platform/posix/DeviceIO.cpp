#include "platform/DeviceIO.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kolvex {

ExclusiveDevice::ExclusiveDevice(const char* name) {
  // O_NONBLOCK keeps the open itself from waiting (a FIFO, a modem line
  // without carrier); writes block as usual.
  const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    state_ = errno == ENOENT || errno == ENXIO || errno == ENODEV ? State::Missing
             : errno == EBUSY                                     ? State::Busy
                                                                  : State::Refused;
    reason_ = std::strerror(errno);
    return;
  }
  handle_ = fd;
  // A terminal that another process holds exclusively is refused also where
  // the open got through anyway (root ignores TIOCEXCL at open).
  if (::isatty(fd)) {
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
      ::close(fd);
      handle_ = -1;
      state_ = State::Busy;
      return;
    }
    terminal_ = ::ioctl(fd, TIOCEXCL) == 0;
  }
  // Only a lock held elsewhere refuses the device; one that cannot be locked
  // at all (no lock support) is still written to.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      Close();
      state_ = State::Busy;
      return;
    }
    break;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  state_ = State::Open;
}

ExclusiveDevice::~ExclusiveDevice() {
  if (handle_ >= 0) Close();
}

void ExclusiveDevice::PassBytesUntouched() {
  termios line{};
  if (handle_ < 0 || !::isatty(static_cast<int>(handle_)) ||
      ::tcgetattr(static_cast<int>(handle_), &line) != 0)
    return;
  savedLine_.assign(reinterpret_cast<const char*>(&line), sizeof line);
  line.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(static_cast<int>(handle_), TCSANOW, &line);
}

bool ExclusiveDevice::Write(const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (handle_ >= 0 && count > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return handle_ >= 0;
}

// The terminal is handed back non-exclusive: the flag belongs to the device,
// not to this descriptor.
bool ExclusiveDevice::Close() {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  if (savedLine_.size() == sizeof(termios)) {
    termios line{};
    std::memcpy(&line, savedLine_.data(), sizeof line);
    ::tcsetattr(fd, TCSADRAIN, &line);  // once what was written has gone out
    savedLine_.clear();
  }
  if (terminal_) ::ioctl(fd, TIOCNXCL);
  handle_ = -1;
  terminal_ = false;
  return ::close(fd) == 0;  // also drops the flock
}

bool IsDeviceName(const std::string& name) {
  // Nothing is ever made under /dev: a name there that is missing is a
  // printer that is not plugged in.
  if (name.rfind("/dev/", 0) == 0) return true;
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return false;
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ||
         S_ISBLK(info.st_mode);
}

}  // namespace kolvex
