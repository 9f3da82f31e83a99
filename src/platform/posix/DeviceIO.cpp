#include "platform/DeviceIO.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kolvex {
namespace {

// The device for the length of one call: nobody else may open a terminal
// meanwhile (TIOCEXCL) nor take the lock that other callers take (flock).
class ExclusiveDevice {
 public:
  explicit ExclusiveDevice(const char* name) {
    // O_NONBLOCK keeps the open itself from waiting (a FIFO, a modem line
    // without carrier); the write below blocks as usual.
    fd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    if (!TakeTerminal() || !TakeLock()) {
      Release();
      return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  }
  ~ExclusiveDevice() { Release(); }
  ExclusiveDevice(const ExclusiveDevice&) = delete;
  ExclusiveDevice& operator=(const ExclusiveDevice&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  void Write(const void* data, int32_t count) {
    if (count <= 0) return;
    while (::write(fd_, data, static_cast<size_t>(count)) < 0 && errno == EINTR) {
    }
  }

  // True when the close succeeded. The terminal is handed back non-exclusive:
  // the flag belongs to the device, not to this descriptor.
  bool Close() {
    if (terminal_) ::ioctl(fd_, TIOCNXCL);
    const int fd = fd_;
    fd_ = -1;
    terminal_ = false;
    return ::close(fd) == 0;  // also drops the flock
  }

 private:
  // A terminal that another process holds exclusively is refused also where
  // the open got through anyway (root ignores TIOCEXCL at open).
  bool TakeTerminal() {
    if (!::isatty(fd_)) return true;
    int exclusive = 0;
    if (::ioctl(fd_, TIOCGEXCL, &exclusive) == 0 && exclusive) return false;
    terminal_ = ::ioctl(fd_, TIOCEXCL) == 0;
    return true;
  }

  // Only a lock held elsewhere refuses the device; one that cannot be locked
  // at all (no lock support) is still written to.
  bool TakeLock() {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      return errno != EWOULDBLOCK;
    }
    return true;
  }

  void Release() {
    if (fd_ >= 0) Close();
  }

  int fd_ = -1;
  bool terminal_ = false;
};

}  // namespace

int32_t WriteToDevice(const char* name, const void* data, int32_t count) {
  if (!name) return -1;
  ExclusiveDevice device(name);
  if (!device.IsOpen()) return -1;
  device.Write(data, count);
  return device.Close() ? 1 : 0;
}

}  // namespace kolvex
