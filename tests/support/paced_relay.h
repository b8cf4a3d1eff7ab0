// paced_relay.h - a TCP relay on loopback that hands the server's bytes to the client a few at a
// time: a TLS handshake (or anything else) that trickles in but never stops.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/loopback_listener.h"

namespace onlineupload::testing {

class PacedRelay {
 public:
  // Forwards each connection to 127.0.0.1:upstreamPort; what the server sends reaches the client
  // `bytes` at a time, `pauseMs` apart. The client's bytes pass at once.
  PacedRelay(uint16_t upstreamPort, size_t bytes, uint32_t pauseMs);
  ~PacedRelay();
  PacedRelay(const PacedRelay&) = delete;
  PacedRelay& operator=(const PacedRelay&) = delete;

  uint16_t Port() const { return listener.Port(); }

 private:
  void Accept();
  void Pump(int client);

  uint16_t upstreamPort;
  size_t bytes;
  uint32_t pauseMs;
  LoopbackListener listener{8};
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  std::vector<std::thread> pumps;  // touched by the acceptor only, joined after it
};

}  // namespace onlineupload::testing
