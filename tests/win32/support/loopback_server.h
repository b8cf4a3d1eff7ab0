// loopback_server.h - an HTTP server of canned answers on 127.0.0.1 (Winsock) that records each
// request.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sockaddr_in;

namespace onlineupload::testing {

// 127.0.0.1:port.
sockaddr_in LoopbackAddress(uint16_t port);

// Accepts connections on an ephemeral port; for each request (headers, then a body of its
// Content-Length) it records the bytes received and, delayMs later, sends the next canned answer
// (the last one again once they are used up), then closes.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string answer, uint32_t delayMs = 0);
  explicit LoopbackServer(std::vector<std::string> answers, uint32_t delayMs = 0);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  uint16_t Port() const { return port; }
  std::vector<std::string> Requests();  // every request received so far, as sent

 private:
  void Serve();
  std::string ReadRequest(uintptr_t connection);

  std::vector<std::string> answers;
  uint32_t delayMs;
  uintptr_t listener;
  uint16_t port = 0;
  std::mutex mutex;
  std::vector<std::string> requests;
  std::thread thread;
};

}  // namespace onlineupload::testing
