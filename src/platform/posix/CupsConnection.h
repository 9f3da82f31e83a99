#pragma once
#include <cups/cups.h>

namespace kolvex {

// A connection to the CUPS server that CUPS_SERVER, client.conf or the local
// default names, with short time-outs: a server that is down or does not
// answer costs a few seconds, never a hang of the host.
class CupsConnection {
 public:
  CupsConnection();
  ~CupsConnection();
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  explicit operator bool() const { return http_ != nullptr; }
  http_t* get() const { return http_; }

 private:
  http_t* http_ = nullptr;
};

// The destinations of the server in its order (printers, classes and the
// user's instances); freed with the object.
class CupsDestinations {
 public:
  explicit CupsDestinations(const CupsConnection& cups);
  ~CupsDestinations();
  CupsDestinations(const CupsDestinations&) = delete;
  CupsDestinations& operator=(const CupsDestinations&) = delete;

  int size() const { return count_; }
  const cups_dest_t& operator[](int i) const { return dests_[i]; }
  // Position of the user's default destination (LPDEST, lpoptions, else the
  // server's), -1 when there is none.
  int DefaultIndex() const { return default_; }

 private:
  int FindDefault(const CupsConnection& cups) const;

  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
  int default_ = -1;
};

}  // namespace kolvex
