#pragma once

namespace kolvex {

// One export inside the library at a time. A call made while another runs
// (from the host's message handler, or from another thread) is refused: the
// running call holds the current report, and a new InitReport would free it
// under it. A refused call changes nothing, waits for nothing and shows no
// message (a handler would be called again from itself); its reason is this
// thread's last error until the thread's next call.
class ExclusiveCall {
 public:
  // name: the export, as the refusal names it. Never throws.
  explicit ExclusiveCall(const char* name) noexcept;
  ~ExclusiveCall();
  ExclusiveCall(const ExclusiveCall&) = delete;
  ExclusiveCall& operator=(const ExclusiveCall&) = delete;

  bool Refused() const noexcept { return refused_; }

 private:
  bool refused_ = false;
};

// Why this thread's last call was refused; empty when it was not.
const char* RefusedCallError() noexcept;

}  // namespace kolvex
