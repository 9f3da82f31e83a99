#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kolvex {

// An existing device or file opened for reading and writing, exclusively,
// never created or truncated: a terminal nobody else may open meanwhile, a
// port no other program holds. Closed with the object.
class ExclusiveDevice {
 public:
  enum class State { Open, Missing, Busy, Refused };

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
  // Every byte, or false.
  bool Write(const void* data, std::size_t count);
  // True when the close succeeded.
  bool Close();

 private:
  intptr_t handle_ = -1;
  bool terminal_ = false;
  std::string savedLine_;  // the terminal's settings to put back, when changed
  State state_ = State::Refused;
  std::string reason_;
};

// Whether output to that name goes to a device rather than to a file made
// anew: any name under /dev/, or a character device, FIFO or socket that
// exists elsewhere (Linux); a port name
// such as COM3, LPT1 or \\.\USB001 (Windows).
bool IsDeviceName(const std::string& name);

}  // namespace kolvex
