// endless_answer_server.h - a plain HTTP peer on loopback that takes a request and then answers
// with a chunked body that goes on for as long as the client reads (up to 256 MiB).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "support/local_servers.h"

namespace onlineupload::testing {

class EndlessAnswerServer {
 public:
  // Points host:80 at the server through ONLINEUPLOAD_CONNECT_TO while the object lives.
  explicit EndlessAnswerServer(const std::string& host);
  ~EndlessAnswerServer();  // closes the connections and joins
  EndlessAnswerServer(const EndlessAnswerServer&) = delete;
  EndlessAnswerServer& operator=(const EndlessAnswerServer&) = delete;

  // Answer bytes the clients have taken so far.
  uint64_t BytesSent() const { return bytesSent.load(); }

 private:
  void AcceptLoop();
  void Serve(int connection);

  int listener = -1;
  std::atomic<bool> stopping{false};
  std::atomic<uint64_t> bytesSent{0};
  std::thread acceptor;
  std::unique_ptr<ScopedEnvironment> connectTo;
};

}  // namespace onlineupload::testing
