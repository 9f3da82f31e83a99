#include "platform/posix/CupsConnection.h"

#include <string>

namespace kolvex {
namespace {

constexpr int kConnectMilliseconds = 3000;
// The silence a listing allows, all its requests together, beyond the first
// second libcups itself waits for each answer: a silent server costs a
// listing (two requests) under 3 s.
constexpr double kListingSilenceSeconds = 0.5;
// libcups asks whether to go on waiting after each stretch of this much silence.
constexpr double kSilenceStepSeconds = 0.25;

}  // namespace

std::string CupsServerShown() {
  const std::string server = cupsServer();
  if (server.empty() || server[0] == '/' || server.find(':') != std::string::npos) return server;
  return server + ":" + std::to_string(ippPort());
}

std::string CupsServerSilent() {
  return "ERROR: El servidor de impresion " + CupsServerShown() + " no responde";
}

CupsConnection::CupsConnection() {
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       kConnectMilliseconds, nullptr);
  if (!http_) return;
  httpSetTimeout(http_, kSilenceStepSeconds, KeepWaiting, this);
  AllowSilence(kListingSilenceSeconds);
}

void CupsConnection::AllowSilence(double seconds) {
  allowed_ = seconds;
  waited_ = 0;
}

int CupsConnection::KeepWaiting(http_t*, void* connection) {
  auto& self = *static_cast<CupsConnection*>(connection);
  if (self.gaveUp_) return 0;
  self.waited_ += kSilenceStepSeconds;
  self.gaveUp_ = self.waited_ >= self.allowed_;
  return self.gaveUp_ ? 0 : 1;
}

CupsConnection::~CupsConnection() {
  if (http_) httpClose(http_);
}

CupsDestinations::CupsDestinations(const CupsConnection& cups) {
  if (!cups) return;
  count_ = cupsGetDests2(cups.get(), &dests_);
  if (count_ < 0) count_ = 0;
  default_ = FindDefault(cups);
}

CupsDestinations::~CupsDestinations() { cupsFreeDests(count_, dests_); }

int CupsDestinations::FindDefault(const CupsConnection& cups) const {
  for (int i = 0; i < count_; ++i)
    if (dests_[i].is_default) return i;
  if (count_ == 0) return -1;
  // The listing loses the mark when lpoptions holds options of the default
  // printer but no Default line: ask for the default (LPDEST, PRINTER, server).
  const char* name = cupsGetDefault2(cups.get());
  if (!name) return -1;
  std::string printer = name, instance;
  if (const std::size_t slash = printer.find('/'); slash != std::string::npos) {
    instance = printer.substr(slash + 1);
    printer.resize(slash);
  }
  const cups_dest_t* found =
      cupsGetDest(printer.c_str(), instance.empty() ? nullptr : instance.c_str(), count_, dests_);
  return found ? static_cast<int>(found - dests_) : -1;
}

}  // namespace kolvex
