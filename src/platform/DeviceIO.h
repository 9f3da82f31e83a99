#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kolvex {

// How long a device may take no byte at all before a write to it gives up:
// a printer out of paper or with its cover open takes nothing, while a slow
// serial line or a printer busy feeding paper still takes some every few
// seconds. Never a wait without end in the host's till.
constexpr int kDeviceStallMilliseconds = 10000;

// An existing device or file opened for reading and writing, exclusively,
// never created or truncated: a terminal nobody else may open meanwhile, a
// port no other program holds. Neither the open nor a write waits on a
// device that takes nothing. Closed with the object.
class ExclusiveDevice {
 public:
  enum class State { Open, Missing, Busy, Directory, NameTooLong, Refused };

  explicit ExclusiveDevice(const char* name);
  ~ExclusiveDevice();
  ExclusiveDevice(const ExclusiveDevice&) = delete;
  ExclusiveDevice& operator=(const ExclusiveDevice&) = delete;

  State Status() const { return state_; }
  // The system's reason when it is not open.
  const std::string& Reason() const { return reason_; }
  // A terminal stops changing what is written to it (no newline to
  // carriage return and newline) until it is closed: for binary streams.
  void PassBytesUntouched();
  // Every byte, or false: the device refused them (Reason()) or took none
  // for stallMilliseconds (Stalled()). A device that takes some keeps being
  // written to.
  bool Write(const void* data, std::size_t count, int stallMilliseconds = kDeviceStallMilliseconds);
  // Whether a write, or the wait for what was written to go out, gave up on
  // a device that took nothing.
  bool Stalled() const { return stalled_; }
  // The bytes the device has taken since it was opened.
  std::size_t Taken() const { return taken_; }
  // True when the close succeeded.
  bool Close();

 private:
  intptr_t handle_ = -1;
  bool terminal_ = false;  // a terminal (Linux) or serial port (Windows)
  std::string savedLine_;  // the line's settings to put back, when changed
  State state_ = State::Refused;
  std::string reason_;
  int stallMilliseconds_ = kDeviceStallMilliseconds;  // the last write's, for the close
  bool stalled_ = false;
  std::size_t taken_ = 0;
};

// Whether output to that name goes to a device rather than to a file made
// anew: any name under /dev/, or a character device, FIFO or socket that
// exists elsewhere (Linux); a port name
// such as COM3, LPT1 or \\.\USB001 (Windows).
bool IsDeviceName(const std::string& name);

}  // namespace kolvex
