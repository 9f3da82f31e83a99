#include "platform/posix/PictureDecoderProcess.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "engine/KolvexError.h"
#include "engine/PictureDecoderChecks.h"

extern char** environ;

namespace kolvex {
namespace {

constexpr const char* kDecoderFile = "kolvex/kolvex-pictures";

// Beside the library (or the program the library's code is linked into);
// a program built in the tree sits one directory further down.
std::string DecoderPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&DecodeInChildProcess), &info) || !info.dli_fname) return {};
  std::string dir = info.dli_fname;
  const std::size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? std::string("./") : dir.substr(0, slash + 1);
  for (const std::string& path : {dir + kDecoderFile, dir + "../" + kDecoderFile})
    if (access(path.c_str(), X_OK) == 0) return path;
  return {};
}

// KOLVEX_PICTURE_DECODER names another program of the same protocol, for an
// install that keeps it elsewhere (and for tests of a failing decoder).
std::string DecoderProgram() {
  if (const char* chosen = std::getenv("KOLVEX_PICTURE_DECODER"); chosen && *chosen) return chosen;
  static const std::string path = DecoderPath();
  return path;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

[[noreturn]] void Fail(const std::string& reason) { throw KolvexError("ERROR: " + reason); }

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for the given events or the deadline passed.
bool WaitFor(int fd, short events, Clock::time_point deadline, bool& timedOut) {
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      return false;
    }
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) return true;
  }
}

// Never SIGPIPE for the host: the socket's writes say so instead.
bool SendBefore(int fd, const void* data, std::size_t size, Clock::time_point deadline,
                bool& timedOut) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    if (!WaitFor(fd, POLLOUT, deadline, timedOut)) return false;
    const ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly size bytes before the deadline; false at the end of the
// stream or when time ran out (timedOut then says which).
bool ReadBefore(int fd, void* data, std::size_t size, Clock::time_point deadline, bool& timedOut) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    if (!WaitFor(fd, POLLIN, deadline, timedOut)) return false;
    const ssize_t n = read(fd, at, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string HowItEnded(int status) {
  if (status == -1) return "el decodificador termino sin responder";
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) return "el decodificador agoto su tiempo";
    const char* name = sigabbrev_np(signal);
    return "el decodificador termino por la senal " + std::to_string(signal) +
           (name ? std::string(" SIG") + name : std::string());
  }
  if (WIFEXITED(status))
    return "el decodificador termino con el codigo " + std::to_string(WEXITSTATUS(status));
  return "el decodificador termino sin responder";
}

// The decoder process of this host process: started on first need, kept for
// the pictures that follow, started again after it ended, failed or served
// its share.
class Decoder {
 public:
  ~Decoder() { Stop(); }

  DecodedPicture Decode(const TPicture& picture, const DecodeSize& size, PixelForm form) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string program = DecoderProgram();
    if (program.empty())
      Fail("No se encuentra el decodificador de imagenes (" + std::string(kDecoderFile) + ")");
    if (owner_ != getpid()) Forget();  // a fork of the host: the decoder is its parent's
    if (program != program_ || served_ >= kPicturesPerDecoder) Stop();
    // A decoder ends for reasons of its own too: idle since it last served,
    // killed from outside, short of memory, stalled past its wall clock on a
    // loaded machine. The picture is blamed only when a fresh decoder ends on
    // it as well.
    Attempt attempt = Try(program, picture, size, form);
    if (attempt.Ended) attempt = Try(program, picture, size, form);
    if (attempt.Ended) Fail(attempt.Reason);
    ++served_;
    if (attempt.Failure) throw KolvexError(*attempt.Failure);
    return std::move(attempt.Picture);
  }

 private:
  struct Attempt {
    bool Ended = false;  // the decoder is gone; Reason says how
    std::string Reason;
    std::optional<std::string> Failure;  // the decoder's own refusal
    DecodedPicture Picture;
  };

  Attempt Try(const std::string& program, const TPicture& picture, const DecodeSize& size,
              PixelForm form) {
    if (socket_ < 0) Start(program);
    const auto deadline = Clock::now() + std::chrono::seconds(kPictureDecoderWallSeconds);
    bool timedOut = false;
    PictureRequest request;
    request.Format = static_cast<uint8_t>(picture.Format);
    request.Rule = size.Rule;
    request.Form = form;
    request.Width = size.Width;
    request.Height = size.Height;
    request.Length = static_cast<uint32_t>(picture.Bytes.size());
    Attempt attempt;
    PictureAnswer answer;
    // A decoder may answer (and end) before it read the whole request: its
    // answer is read even when the request could not all be sent.
    const bool sent =
        SendBefore(socket_, &request, sizeof request, deadline, timedOut) &&
        SendBefore(socket_, picture.Bytes.data(), picture.Bytes.size(), deadline, timedOut);
    bool complete = (sent || !timedOut) && ReadBefore(socket_, &answer, 1, deadline, timedOut);
    complete = complete &&
               ReadBefore(socket_, reinterpret_cast<char*>(&answer) + 1, sizeof answer - 1,
                          deadline, timedOut) &&
               answer.Magic == kPictureAnswerMagic;
    if (complete && answer.Failed) {
      std::string text(std::min(answer.TextLength, kMaxAnswerText), '\0');
      complete = ReadBefore(socket_, text.data(), text.size(), deadline, timedOut);
      attempt.Failure = text.rfind("ERROR:", 0) == 0 ? text : "ERROR: " + text;
    } else if (complete) {
      const uint64_t pixels = static_cast<uint64_t>(std::max(answer.Width, 0)) *
                              static_cast<uint64_t>(std::max(answer.Height, 0));
      complete = answer.Width > 0 && answer.Height > 0 && pixels <= kMaxPicturePixels;
      if (complete) {
        auto& decoded = attempt.Picture;
        if (form == PixelForm::CairoArgb) {
          decoded.Pixels.resize(pixels);
          complete = ReadBefore(socket_, decoded.Pixels.data(), pixels * sizeof(uint32_t), deadline,
                                timedOut);
        } else {
          decoded.Rgb.resize(pixels * 3);
          complete =
              ReadBefore(socket_, decoded.Rgb.data(), decoded.Rgb.size(), deadline, timedOut);
        }
      }
      attempt.Picture.NaturalWidth = answer.NaturalWidth;
      attempt.Picture.NaturalHeight = answer.NaturalHeight;
      attempt.Picture.Width = answer.Width;
      attempt.Picture.Height = answer.Height;
    }
    if (complete) return attempt;
    attempt.Ended = true;
    const int status = Stop(timedOut);
    attempt.Reason = timedOut ? "el decodificador no termino en " +
                                    std::to_string(kPictureDecoderWallSeconds) + " s"
                              : HowItEnded(status);
    return attempt;
  }

  void Start(const std::string& program) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
      Fail("No se puede iniciar el decodificador de imagenes (" + std::string(strerror(errno)) +
           ")");
    Fd mine(ends[0]), its(ends[1]);
    fcntl(mine.get(), F_SETFL, fcntl(mine.get(), F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, its.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, its.get(), STDOUT_FILENO);
    // The decoders' warnings are not the host's to see.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
      Fail("No se puede iniciar el decodificador de imagenes (" + std::string(strerror(error)) +
           ")");
    pid_ = pid;
    socket_ = mine.Release();
    owner_ = getpid();
    program_ = program;
    served_ = 0;
  }

  // Ends the decoder (killed when asked, or when it does not end by itself
  // once its socket is closed) and answers how it ended; -1 when unknown.
  int Stop(bool kill = false) {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    if (pid_ <= 0) return -1;
    if (kill) ::kill(pid_, SIGKILL);
    int status = -1;
    for (int waited = 0;; ++waited) {
      const pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) break;
      if (got < 0 && errno != EINTR) {  // the host reaps its children itself
        status = -1;
        break;
      }
      if (waited == 200) ::kill(pid_, SIGKILL);  // 2 s after its socket closed
      usleep(10'000);
    }
    pid_ = -1;
    return status;
  }

  void Forget() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    pid_ = -1;
  }

  std::mutex mutex_;
  std::string program_;
  pid_t pid_ = -1;
  pid_t owner_ = -1;
  int socket_ = -1;
  int served_ = 0;
};

}  // namespace

DecodedPicture DecodeInChildProcess(const TPicture& picture, const DecodeSize& size,
                                    PixelForm form) {
  static Decoder decoder;
  return decoder.Decode(picture, size, form);
}

}  // namespace kolvex
