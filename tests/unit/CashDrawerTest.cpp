#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Messages.h"
#include "lib/CashDrawer.h"

namespace kolvex {
namespace {

using namespace std::string_literals;

// The pulse of a common receipt printer: ESC p 0 25 250.
const std::string kPulse = "\x1Bp\x00\x19\xFA"s;

// The length is passed on its own because kPulse holds a zero byte, which would end a C string
// after two characters.
int32_t Send(const std::string& device, const std::string& bytes) {
  return AbraCaja(device.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
}

class CashDrawerFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/kolvex-drawer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Create(const std::string& content) const {
    const std::string path = dir_ + "/port";
    // The temporary stream is closed at the end of this statement, so the content is in the file
    // before the path is used.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

TEST_F(CashDrawerFile, OverwritesFromTheStartAndKeepsTheRest) {
  struct Case {
    std::string before, bytes, after;
  };
  // The file is neither truncated nor appended to: the five bytes of kPulse replace ABCDE and
  // leave FGH, while four bytes over "AB" make it longer.
  const Case cases[] = {
      {"ABCDEFGH", "xy", "xyCDEFGH"},
      {"AB", "wxyz", "wxyz"},
      {"ABC", "", "ABC"},  // nothing to send: opened, closed, 1
      {"ABCDEFGH", kPulse, kPulse + "FGH"},
  };
  for (const Case& c : cases) {
    const std::string path = Create(c.before);
    EXPECT_EQ(Send(path, c.bytes), 1) << c.before;
    EXPECT_EQ(Read(path), c.after) << c.before;
  }
}

TEST_F(CashDrawerFile, TwoCallsInARowBothSucceed) {
  const std::string path = Create("------");
  EXPECT_EQ(Send(path, "ab"), 1);
  EXPECT_EQ(Send(path, "c"), 1);
  // The second call starts at the beginning again, so "ab----" becomes "cb----". It also needs the
  // first call to have let go of the file.
  EXPECT_EQ(Read(path), "cb----");
}

TEST_F(CashDrawerFile, WhatCannotBeOpenedGivesMinusOne) {
  const std::string missing = dir_ + "/COM9";
  EXPECT_EQ(AbraCaja(nullptr, "x", 1), -1);
  EXPECT_EQ(Send("", "x"), -1);
  EXPECT_EQ(Send(missing, "x"), -1);
  EXPECT_FALSE(std::filesystem::exists(missing)) << "the device must never be created";
  EXPECT_EQ(Send(dir_, "x"), -1);  // a directory
}

// The same words as ExportRep to a device; the result stays -1.
TEST_F(CashDrawerFile, EveryFailureToOpenSaysWhy) {
  const std::string held = Create("ABC");
  const int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  const std::string longName = "/tmp/" + std::string(5000, 'a');
  struct Case {
    std::string device, error;
  };
  const Case cases[] = {
      {"", "ERROR: Falta el nombre del dispositivo"},
      {dir_ + "/COM9", "ERROR: No existe el dispositivo " + dir_ + "/COM9"},
      {dir_, "ERROR: " + dir_ + " es una carpeta, no un dispositivo"},
      {held, "ERROR: El dispositivo " + held + " esta ocupado por otro programa"},
      {longName, "ERROR: El nombre del dispositivo es demasiado largo (5005 caracteres): " +
                     longName.substr(0, 60) + "..."},
      {held + "/x",
       "ERROR: No se puede abrir el dispositivo " + held + "/x (" + std::strerror(ENOTDIR) + ")"},
  };
  for (const Case& c : cases) {
    ClearLastError();
    EXPECT_EQ(Send(c.device, "x"), -1) << c.error;
    EXPECT_EQ(GetLastError(), c.error);
  }
  ClearLastError();
  EXPECT_EQ(AbraCaja(nullptr, "x", 1), -1);
  EXPECT_EQ(GetLastError(), "ERROR: Falta el nombre del dispositivo");
  ::close(holder);
  ClearLastError();
  EXPECT_EQ(Send(held, "x"), 1);
  EXPECT_EQ(GetLastError(), "") << "a drawer that opened has nothing to say";
}

TEST_F(CashDrawerFile, FileLockedByAnotherHolderIsRefused) {
  const std::string path = Create("ABC");
  // A flock lock belongs to the open file description, so this descriptor conflicts with one
  // opened by the call even within the same process. Such locks are advisory: a plain write would
  // still go through, so the refusal needs a check in the call. Closing the holder releases the
  // lock.
  const int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(Send(path, "x"), -1);
  EXPECT_EQ(Read(path), "ABC");
  ::close(holder);
  EXPECT_EQ(Send(path, "x"), 1);
}

// Opening a FIFO for writing alone waits for a reader, or fails at once in non-blocking mode. On
// Linux an open for reading and writing succeeds without one, which fits the 1 expected here.
TEST_F(CashDrawerFile, FifoWithoutReaderDoesNotBlock) {
  const std::string path = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(Send(path, kPulse), 1);
}

// A serial port as a pseudo-terminal: what the call writes to the slave
// arrives at the master.
class CashDrawerTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256];
    // The test keeps the slave open as well, so the master does not see a hang-up when the call
    // closes its own descriptor.
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    slaveName_ = name;
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }

  // Everything that has arrived at the master, waiting for the first bytes.
  std::string Received() const {
    std::string out;
    pollfd ready{master_, POLLIN, 0};
    // Once bytes have come, 100 ms of silence ends the reading, so output that arrives in pieces
    // is still collected whole. If nothing comes, the result is empty after five seconds.
    int wait = 5000;  // only a guard against a test that would hang
    while (::poll(&ready, 1, wait) == 1 && (ready.revents & POLLIN)) {
      char buffer[64];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
      wait = 100;
    }
    return out;
  }
  // The exclusive flag belongs to the terminal and not to a descriptor, so slave_ shows what the
  // call set through its own.
  bool IsExclusive() const {
    int exclusive = 0;
    ::ioctl(slave_, TIOCGEXCL, &exclusive);
    return exclusive != 0;
  }

  int master_ = -1, slave_ = -1;
  std::string slaveName_;
};

TEST_F(CashDrawerTerminal, BytesReachTheDevice) {
  EXPECT_EQ(Send(slaveName_, kPulse), 1);
  EXPECT_EQ(Received(), kPulse);
  EXPECT_FALSE(IsExclusive()) << "the terminal must be handed back to others";
  // This open would be refused to an ordinary user if the first call had left the terminal
  // exclusive.
  EXPECT_EQ(Send(slaveName_, "2"), 1);
  EXPECT_EQ(Received(), "2");
}

// A terminal in cooked mode makes a newline into carriage return and
// newline (and may expand tabs): every byte the host gives must arrive as
// given, and the terminal's own settings come back afterwards.
TEST_F(CashDrawerTerminal, EveryByteValueArrivesUnchangedAndTheSettingsStay) {
  termios cooked{};
  ASSERT_EQ(::tcgetattr(slave_, &cooked), 0);
  cooked.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &cooked), 0);
  std::string all;
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<char>(value));
  const std::string pulse = "\x1Bp\x00\n2"s;  // pin 2, 20 ms on, 100 ms off: a newline in it
  for (const std::string& bytes : {pulse, all}) {
    EXPECT_EQ(Send(slaveName_, bytes), 1);
    EXPECT_EQ(Received(), bytes);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_oflag, cooked.c_oflag) << "the terminal's output settings must be put back";
}

// A printer out of paper stands still like a terminal nobody reads: the
// call returns once nothing was taken for the bound, says so, and leaves
// the terminal as it found it.
TEST_F(CashDrawerTerminal, ATerminalThatTakesNothingIsLeftWithinTheBound) {
  const std::string bytes(1 << 20, 'p');
  ClearLastError();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(AbraCaja(slaveName_.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()), 1000), 1)
      << "the result stays the close's";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  const std::string error = GetLastError();
  const std::string expected = "ERROR: El dispositivo " + slaveName_ +
                               " no acepta datos: no tomo ningun byte en 1 segundo (impresora "
                               "sin papel, con la tapa abierta o apagada?); se enviaron ";
  EXPECT_EQ(error.substr(0, expected.size()), expected);
  EXPECT_NE(error.find(" de 1048576 bytes"), std::string::npos) << error;
  EXPECT_FALSE(IsExclusive());
  Received();  // the printer is back
  ClearLastError();
  EXPECT_EQ(Send(slaveName_, kPulse), 1);
  EXPECT_EQ(Received(), kPulse);
  EXPECT_EQ(GetLastError(), "");
}

TEST_F(CashDrawerTerminal, TerminalHeldExclusivelyIsRefused) {
  // TIOCEXCL makes later opens fail with EBUSY, except for a process with CAP_SYS_ADMIN; for such
  // a process the refusal has to come from a check of the flag.
  ASSERT_EQ(::ioctl(slave_, TIOCEXCL), 0);
  EXPECT_EQ(Send(slaveName_, "A"), -1);
  EXPECT_TRUE(IsExclusive()) << "the holder keeps its exclusive use";
  ASSERT_EQ(::ioctl(slave_, TIOCNXCL), 0);
  EXPECT_EQ(Send(slaveName_, "B"), 1);
  EXPECT_EQ(Received(), "B") << "nothing may have been sent while it was held";
}

}  // namespace
}  // namespace kolvex
