// loopback_listener.h - a TCP listener on an ephemeral loopback port that nobody accepts from
// unless a test does: the system completes connections while its queue has room, and no byte is
// ever read or answered (a TLS handshake with it never ends).
#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace onlineupload::testing {

// 127.0.0.1:port.
sockaddr_in LoopbackAddress(uint16_t port);

class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = 16);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Fd() const { return fd; }
  uint16_t Port() const { return port; }

 private:
  int fd = -1;
  uint16_t port = 0;
};

}  // namespace onlineupload::testing
