#pragma once
#include <cups/cups.h>

#include <string>

namespace kolvex {

// The server as the user named it, for messages: host and port, or the
// local socket's path.
std::string CupsServerShown();

// "ERROR: El servidor de impresion HOST:PORT no responde".
std::string CupsServerSilent();

// A connection to the CUPS server that CUPS_SERVER, client.conf or the local
// default names, with short time-outs: a server that is down or does not
// answer costs a few seconds, never a hang of the host. The silence allowed
// is shared by all the requests on the connection (libcups retries one that
// timed out), so several requests do not add up their waits.
class CupsConnection {
 public:
  CupsConnection();
  ~CupsConnection();
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  explicit operator bool() const { return http_ != nullptr; }
  http_t* get() const { return http_; }

  // From now on the server may stay silent this long in all (a job's
  // document takes longer to store than a listing to answer).
  void AllowSilence(double seconds);
  // The server stopped answering: every later request gives up at once.
  bool GaveUp() const { return gaveUp_; }

 private:
  static int KeepWaiting(http_t* http, void* connection);

  http_t* http_ = nullptr;
  double allowed_ = 0;
  double waited_ = 0;
  bool gaveUp_ = false;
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
