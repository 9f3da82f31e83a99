#include "platform/posix/CupsConnection.h"

#include <string>

namespace kolvex {
namespace {

constexpr int kConnectMilliseconds = 3000;
// Each request of a listing waits about a second plus this before it gives up.
constexpr double kSilenceSeconds = 2.0;

int GiveUp(http_t*, void*) { return 0; }

}  // namespace

CupsConnection::CupsConnection() {
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       kConnectMilliseconds, nullptr);
  if (http_) httpSetTimeout(http_, kSilenceSeconds, GiveUp, nullptr);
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
