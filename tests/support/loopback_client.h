// loopback_client.h - a byte-exact HTTP client for local listeners (POSIX sockets or Winsock),
// so tests of the library's servers do not depend on its own HTTP code.
#pragma once

#include <cstdint>
#include <string>

namespace onlineupload::testing {

struct LoopbackReply {
  bool connected = false;
  int status = 0;
  std::string head;  // status line and header lines
  std::string body;
  std::string Header(const std::string& name) const;  // empty when absent
};

// Sends request as given to a numeric address (IPv4 or IPv6) and reads until the peer closes.
LoopbackReply ExchangeWithLoopback(const std::string& address, uint16_t port,
                                   const std::string& request);

// A GET of target with a Host line, as a browser sends it.
LoopbackReply GetFromLoopback(uint16_t port, const std::string& target);

// Whether a TCP connection to the numeric address is accepted.
bool ConnectsTo(const std::string& address, uint16_t port);

// A connection to 127.0.0.1 opened now and used later, as a browser's spare connection is.
class HeldLoopbackConnection {
 public:
  explicit HeldLoopbackConnection(uint16_t port);
  ~HeldLoopbackConnection();
  HeldLoopbackConnection(const HeldLoopbackConnection&) = delete;
  HeldLoopbackConnection& operator=(const HeldLoopbackConnection&) = delete;

  bool Connected() const;
  // Sends request as given and reads until the peer closes (once).
  LoopbackReply Exchange(const std::string& request);

 private:
  intptr_t socket;
};

}  // namespace onlineupload::testing
