#pragma once
// A private CUPS server for tests: tests/fixtures/cups_server.sh started in a
// temporary directory on a free loopback port, with CUPS_SERVER pointing at
// it; a listener that stands in for a raw queue's printer.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kolvex::testing {

// Sets environment variables for the life of the object and puts the old values back.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  // A null value removes the variable.
  void Set(const std::string& name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A loopback port that nothing listens on at the moment of the call.
inline int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// A loopback port that accepts connections and never answers: a server
// that hangs. Closed with the object.
class SilentListener {
 public:
  SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }  // 0 when it could not listen

 private:
  int fd_;
  int port_ = 0;
};

// libcups reads CUPS_SERVER and HOME once per thread, at its first call there:
// code under test runs on a new thread so that it sees this test's settings.
template <class F>
auto OnNewThread(F f) {
  auto task = std::async(std::launch::async, std::move(f));
  return task.get();
}

inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Why a private CUPS server cannot run on this machine; empty when it can.
inline std::string CupsServerUnavailable() {
  if (::geteuid() != 0) return "cupsd runs its filters as lp: needs root";
  if (std::system("command -v cupsd >/dev/null && command -v lpadmin >/dev/null") != 0 ||
      !std::filesystem::exists("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"))
    return "needs cups and printer-driver-cups-pdf";
  return {};
}

// A job of the server, found by its title.
struct ServerJob {
  int Id = 0;
  std::string Queue;
  ipp_jstate_t State = IPP_JSTATE_PENDING;
};

// tests/fixtures/cups_server.sh started in a temporary directory on a free
// loopback port; stopped, and the directory removed, by Stop or at the end.
class PrivateCupsServer {
 public:
  PrivateCupsServer() = default;
  PrivateCupsServer(const PrivateCupsServer&) = delete;
  PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;
  ~PrivateCupsServer() { Stop(); }

  // The queues as the script takes them ("NAME", "NAME:MEDIA", "NAME=URI",
  // "NAME@URI" for a driver in front of the device, "+" before the default's
  // name; none: the script's own set). Empty once the server answers with
  // its queues, else what went wrong. On the port given, else a free one.
  std::string Start(const std::vector<std::string>& queues, int port = 0) {
    char pattern[] = "/tmp/kolvex-cups-XXXXXX";
    if (!::mkdtemp(pattern)) return "mkdtemp failed";
    dir_ = pattern;
    port_ = port != 0 ? port : FreeLoopbackPort();
    if (port_ == 0) return "no free loopback port";
    server_ = "127.0.0.1:" + std::to_string(port_);
    std::string command = Script() + " start " + Quoted(dir_) + " " + std::to_string(port_);
    for (const std::string& queue : queues) command += " " + Quoted(queue);
    if (std::system((command + " >/dev/null").c_str()) != 0)
      return command + " failed; see " + dir_ + "/log";
    std::filesystem::create_directories(Home() + "/.cups");
    return {};
  }

  // False when cupsd would not stop. Also after a start that failed
  // half-way: the script's stop does nothing without a server.
  bool Stop() {
    if (dir_.empty()) return true;
    const bool stopped =
        std::system((Script() + " stop " + Quoted(dir_) + " " + std::to_string(port_)).c_str()) ==
        0;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
    return stopped;
  }

  // cupsd's process, to stop (SIGSTOP): a server that hangs with its port
  // open; 0 when there is none.
  int Pid() const {
    int pid = 0;
    std::ifstream(dir_ + "/cupsd.pid") >> pid;
    return pid;
  }
  // Lets a stopped cupsd run again; false when there is none.
  bool Thaw() const { return Pid() > 0 && ::kill(Pid(), SIGCONT) == 0; }

  // lpadmin on this server; true when it succeeds.
  bool Admin(const std::string& arguments) const { return Client("lpadmin " + arguments); }
  // Any CUPS command on this server (cupsreject NAME, lpstat -o...).
  bool Client(const std::string& commandLine) const {
    const std::string command = "CUPS_SERVER=" + server_ + " " + commandLine + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // Points libcups of this process at the server, with a home of its own
  // (no lpoptions of the real user), for the life of the environment.
  void Use(ScopedEnvironment& environment) const {
    environment.Set("CUPS_SERVER", server_.c_str());
    environment.Set("HOME", Home().c_str());
    environment.Set("LPDEST", nullptr);
    environment.Set("PRINTER", nullptr);
  }

  // The job of that title once it has finished; none when no such job
  // finished before the limit.
  std::optional<ServerJob> WaitForJob(const std::string& title,
                                      std::chrono::seconds limit = std::chrono::seconds(60)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      if (auto job = FindJob(title); job && job->State >= IPP_JSTATE_CANCELED) return job;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }

  // The last job of that title in any state; none when the server has no
  // such job. Asked on a connection of its own: libcups keeps each thread's
  // first server.
  std::optional<ServerJob> FindJob(const std::string& title) const {
    http_t* http =
        httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    if (!http) return std::nullopt;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::optional<ServerJob> found;
    for (int i = 0; i < count; ++i)
      if (jobs[i].title && title == jobs[i].title)
        found = ServerJob{jobs[i].id, jobs[i].dest ? jobs[i].dest : "", jobs[i].state};
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return found;
  }

  const std::string& Dir() const { return dir_; }
  const std::string& Server() const { return server_; }
  std::string Home() const { return dir_ + "/home"; }
  int Port() const { return port_; }

 private:
  static std::string Script() {
    return Quoted(std::string(KOLVEX_SOURCE_DIR) + "/tests/fixtures/cups_server.sh");
  }

  std::string dir_, server_;
  int port_ = 0;
};

// cups-pdf writes into the PDF directory of the submitting user's home as
// the system knows it (not $HOME), naming the file after the job title and
// appending its own marks: the files of that title, found there.
inline std::vector<std::string> CupsPdfOutputs(const std::string& title) {
  std::vector<std::string> found;
  const passwd* user = ::getpwuid(::geteuid());
  if (!user || !user->pw_dir) return found;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(user->pw_dir) + "/PDF", error)) {
    const std::string name = entry.path().filename().string();
    const bool sameTitle = name.rfind(title, 0) == 0 &&
                           (name.size() == title.size() ||
                            !std::isalnum(static_cast<unsigned char>(name[title.size()])));
    if (sameTitle) found.push_back(entry.path().string());
  }
  return found;
}

// Stands in for the printer behind a raw socket queue: keeps the bytes of
// every connection as one job.
class RawPrinterListener {
 public:
  RawPrinterListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    if (port_ != 0) thread_ = std::thread([this] { Serve(); });
  }
  ~RawPrinterListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  RawPrinterListener(const RawPrinterListener&) = delete;
  RawPrinterListener& operator=(const RawPrinterListener&) = delete;

  int Port() const { return port_; }
  std::string DeviceUri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

  // The jobs whose bytes hold the marker, once that many have arrived whole;
  // fewer when they did not arrive before the limit.
  std::vector<std::string> WaitForJobs(const std::string& marker, std::size_t count = 1,
                                       std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<std::string> found;
    arrived_.wait_for(lock, limit, [&] {
      found.clear();
      for (const std::string& job : jobs_)
        if (job.find(marker) != std::string::npos) found.push_back(job);
      return found.size() >= count;
    });
    return found;
  }

  std::vector<std::string> Jobs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
  }

 private:
  // Polls so that the destructor can stop it between connections.
  void Serve() {
    while (!stop_) {
      pollfd waiting{fd_, POLLIN, 0};
      if (::poll(&waiting, 1, 100) <= 0) continue;
      const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string job;
      char buffer[65536];
      while (!stop_) {
        pollfd reading{connection, POLLIN, 0};
        if (::poll(&reading, 1, 100) <= 0) continue;
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0) break;
        job.append(buffer, static_cast<std::size_t>(n));
      }
      ::close(connection);
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
      arrived_.notify_all();
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
};

// A private CUPS server for one test, with CUPS_SERVER pointing at it.
class CupsServerTest : public ::testing::Test {
 protected:
  // The queues as PrivateCupsServer::Start takes them.
  virtual std::vector<std::string> Queues() const { return {}; }

  void SetUp() override {
    if (const std::string why = CupsServerUnavailable(); !why.empty()) GTEST_SKIP() << why;
    const std::string error = cups_.Start(Queues());
    dir_ = cups_.Dir();
    ASSERT_TRUE(error.empty()) << error;
    server_ = cups_.Server();
    port_ = cups_.Port();
    home_ = cups_.Home();
    cups_.Use(environment_);
  }

  void TearDown() override {
    if (!cups_.Stop()) ADD_FAILURE() << "could not stop cupsd in " << dir_;
  }

  // lpadmin on this server; true when it succeeds.
  bool Admin(const std::string& arguments) const { return cups_.Admin(arguments); }

  // The user's lpoptions file (instances, the user's default).
  void WriteUserOptions(const std::string& text) const {
    std::ofstream(home_ + "/.cups/lpoptions") << text;
  }

  const PrivateCupsServer& Cups() const { return cups_; }

  std::string dir_, home_, server_;
  int port_ = 0;

 private:
  PrivateCupsServer cups_;
  ScopedEnvironment environment_;
};

}  // namespace kolvex::testing
