#include "platform/StandardError.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

namespace kolvex {
namespace {

// A reader that stopped reading holds a message back this long, then loses it.
constexpr std::chrono::milliseconds kWriteBound{500};

struct FileIdentity {
  bool Open = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return {};
  return {true, st.st_dev, st.st_ino};
}

// Taken when the library is loaded. Only the identity is kept, no duplicate
// descriptor: one would keep the host's pipe open after the host closed it,
// and whoever reads that pipe would wait for its end as long as the host runs.
const FileIdentity g_hostStandardError = IdentityOf(STDERR_FILENO);

// SIGPIPE blocked on this thread while it lives; a SIGPIPE our write raised
// is taken before the mask is restored, one the host already had pending is left.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    hostPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
  }
  ~SigpipeBlocked() {
    if (!blocked_) return;
    if (raised_ && !hostPending_) {
      const timespec now{0, 0};
      while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  bool Blocked() const { return blocked_; }
  void Raised() { raised_ = true; }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool hostPending_ = false;
  bool blocked_ = false;
  bool raised_ = false;
};

}  // namespace

void WriteHostStandardError(const std::string& bytes) {
  if (!g_hostStandardError.Open || IdentityOf(STDERR_FILENO) != g_hostStandardError) return;
  SigpipeBlocked sigpipe;
  if (!sigpipe.Blocked()) return;
  const auto deadline = std::chrono::steady_clock::now() + kWriteBound;
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (wait.count() <= 0) return;
    pollfd ready{STDERR_FILENO, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return;
    const ssize_t written = ::write(STDERR_FILENO, next, left);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno == EPIPE) sigpipe.Raised();
      return;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace kolvex
