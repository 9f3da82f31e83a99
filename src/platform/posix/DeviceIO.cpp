#include "platform/DeviceIO.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace kolvex {
namespace {

using Clock = std::chrono::steady_clock;

// What a terminal still holds to send, falling to nothing as the line takes
// it: waited for with the same bound as a write, never as tcdrain waits.
bool DrainedWithin(int fd, int stallMilliseconds) {
  int left = 0;
  if (::ioctl(fd, TIOCOUTQ, &left) != 0) return true;  // nothing to ask: as written
  auto deadline = Clock::now() + std::chrono::milliseconds(stallMilliseconds);
  while (left > 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int now = 0;
    if (::ioctl(fd, TIOCOUTQ, &now) != 0) return true;
    if (now < left) deadline = Clock::now() + std::chrono::milliseconds(stallMilliseconds);
    left = now;
  }
  return true;
}

}  // namespace

ExclusiveDevice::ExclusiveDevice(const char* name) {
  // O_NONBLOCK keeps the open from waiting (a FIFO, a modem line without
  // carrier) and stays on: a write waits in poll(), within its bound.
  const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    state_ = errno == ENOENT || errno == ENXIO || errno == ENODEV ? State::Missing
             : errno == EBUSY                                     ? State::Busy
             : errno == EISDIR                                    ? State::Directory
             : errno == ENAMETOOLONG                              ? State::NameTooLong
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

bool ExclusiveDevice::Write(const void* data, std::size_t count, int stallMilliseconds) {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  stallMilliseconds_ = stallMilliseconds;
  const char* bytes = static_cast<const char*>(data);
  // The bound is on progress: it starts again with every byte taken.
  auto deadline = Clock::now() + std::chrono::milliseconds(stallMilliseconds);
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<std::size_t>(n);
      taken_ += static_cast<std::size_t>(n);
      deadline = Clock::now() + std::chrono::milliseconds(stallMilliseconds);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      reason_ = std::strerror(errno);
      return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      stalled_ = true;
      return false;
    }
    // Tried again at least every tenth of a second: a pseudo-terminal frees
    // room without waking the poll.
    pollfd ready{fd, POLLOUT, 0};
    ::poll(&ready, 1, static_cast<int>(left < 100 ? left : 100));  // an error shows in the write
  }
  return true;
}

// The terminal is handed back non-exclusive: the flag belongs to the device,
// not to this descriptor.
bool ExclusiveDevice::Close() {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  if (savedLine_.size() == sizeof(termios)) {
    // Once what was written has gone out, or the line has stopped taking
    // it: then what it still holds is dropped, so that close() does not
    // wait for it either.
    if (stalled_ || !DrainedWithin(fd, stallMilliseconds_)) {
      stalled_ = true;
      ::tcflush(fd, TCOFLUSH);
    }
    termios line{};
    std::memcpy(&line, savedLine_.data(), sizeof line);
    ::tcsetattr(fd, TCSANOW, &line);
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
