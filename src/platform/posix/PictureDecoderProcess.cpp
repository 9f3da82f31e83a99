#include "platform/posix/PictureDecoderProcess.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
  if (!dladdr(reinterpret_cast<void*>(&DecodeInChildProcess), &info) || !info.dli_fname)
    return {};
  std::string dir = info.dli_fname;
  const std::size_t slash = dir.find_last_of('/');
  dir = slash == std::string::npos ? std::string("./") : dir.substr(0, slash + 1);
  for (const std::string& path : {dir + kDecoderFile, dir + "../" + kDecoderFile})
    if (access(path.c_str(), X_OK) == 0) return path;
  return {};
}

// KOLVEX_PICTURE_DECODER names another program of the same protocol, for an
// install that keeps it elsewhere (and for tests of a failing decoder).
std::string Decoder() {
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

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The request in an anonymous file: the child reads it at its own pace, and
// the host never blocks writing to a child that does not read.
int RequestFile(const TPicture& picture, const DecodeSize& size) {
  Fd fd(memfd_create("kolvex-picture", MFD_CLOEXEC));
  if (fd.get() < 0) Fail("No se puede preparar la imagen (" + std::string(strerror(errno)) + ")");
  PictureRequest request;
  request.Format = static_cast<uint8_t>(picture.Format);
  request.Rule = size.Rule;
  request.Width = size.Width;
  request.Height = size.Height;
  if (!WriteAll(fd.get(), &request, sizeof request) ||
      !WriteAll(fd.get(), picture.Bytes.data(), picture.Bytes.size()) ||
      lseek(fd.get(), 0, SEEK_SET) != 0)
    Fail("No se puede preparar la imagen (" + std::string(strerror(errno)) + ")");
  return fd.Release();
}

class Child {
 public:
  Child(const std::string& program, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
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
    const int error = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
      pid_ = -1;
      Fail("No se puede iniciar el decodificador de imagenes (" + std::string(strerror(error)) +
           ")");
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }

  void Kill() { kill(pid_, SIGKILL); }

  // The child's end; -1 when the host reaps its children itself.
  int Wait() {
    int status = 0;
    pid_t got;
    do got = waitpid(pid_, &status, 0);
    while (got < 0 && errno == EINTR);
    pid_ = -1;
    return got < 0 ? -1 : status;
  }

 private:
  pid_t pid_ = -1;
};

// Reads exactly size bytes before the deadline; false at the end of the
// stream or when time ran out (timedOut then says which).
bool ReadBefore(int fd, void* data, std::size_t size,
                std::chrono::steady_clock::time_point deadline, bool& timedOut) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline is checked above
    ssize_t n = read(fd, at, size);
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

}  // namespace

DecodedPicture DecodeInChildProcess(const TPicture& picture, const DecodeSize& size) {
  const std::string program = Decoder();
  if (program.empty())
    Fail("No se encuentra el decodificador de imagenes (" + std::string(kDecoderFile) + ")");
  Fd input(RequestFile(picture, size));
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    Fail("No se puede iniciar el decodificador de imagenes (" + std::string(strerror(errno)) + ")");
  Fd output(pipeEnds[0]), childOutput(pipeEnds[1]);
  Child child(program, input.get(), childOutput.get());
  input.Close();
  childOutput.Close();

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kPictureDecoderWallSeconds);
  bool timedOut = false;
  PictureAnswer answer;
  DecodedPicture decoded;
  std::string text;
  bool complete = ReadBefore(output.get(), &answer, sizeof answer, deadline, timedOut) &&
                  answer.Magic == kPictureAnswerMagic;
  if (complete && answer.Failed) {
    text.resize(std::min(answer.TextLength, kMaxAnswerText));
    complete = ReadBefore(output.get(), text.data(), text.size(), deadline, timedOut);
  } else if (complete) {
    const uint64_t pixels = static_cast<uint64_t>(std::max(answer.Width, 0)) *
                            static_cast<uint64_t>(std::max(answer.Height, 0));
    complete = answer.Width > 0 && answer.Height > 0 && pixels <= kMaxPicturePixels;
    if (complete) {
      decoded.Pixels.resize(pixels);
      complete = ReadBefore(output.get(), decoded.Pixels.data(), pixels * sizeof(uint32_t),
                            deadline, timedOut);
    }
  }
  if (timedOut) child.Kill();
  const int status = child.Wait();
  if (timedOut)
    Fail("el decodificador no termino en " + std::to_string(kPictureDecoderWallSeconds) + " s");
  if (!complete) Fail(HowItEnded(status));
  if (answer.Failed) throw KolvexError(text.rfind("ERROR:", 0) == 0 ? text : "ERROR: " + text);
  decoded.NaturalWidth = answer.NaturalWidth;
  decoded.NaturalHeight = answer.NaturalHeight;
  decoded.Width = answer.Width;
  decoded.Height = answer.Height;
  return decoded;
}

}  // namespace kolvex
