// proxy_server.h - an HTTP proxy on loopback that hands the emulated hosts' traffic to the
// sandbox's own listeners: CONNECT tunnels to the HTTPS one, absolute-URI requests to the HTTP one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace onlineupload::sandbox {

class ProxyServer {
 public:
  // The loopback port that serves host:port, or 0 when the proxy must refuse it (nothing ever
  // leaves the machine). host arrives in lower case.
  using Route = std::function<uint16_t(const std::string& host, uint16_t port)>;

  // port 0: an ephemeral one; a client silent for idleTimeoutMs before its request head is
  // complete is closed (0: never).
  ProxyServer(uint16_t port, Route route, uint32_t idleTimeoutMs = 60000);
  ~ProxyServer();
  ProxyServer(const ProxyServer&) = delete;
  ProxyServer& operator=(const ProxyServer&) = delete;

  bool Start();
  void Stop();  // closes the listener and every connection, joins the threads
  uint16_t Port() const { return boundPort; }

 private:
  struct Connection {
    int client = -1;
    std::atomic<int> upstream{-1};
    std::atomic<bool> done{false};
    std::thread thread;
  };

  void Accept();
  void Serve(Connection& connection);

  uint16_t requestedPort;
  uint32_t idleTimeoutMs;
  uint16_t boundPort = 0;
  Route route;
  int listener = -1;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  std::mutex mutex;
  std::list<Connection> connections;
};

}  // namespace onlineupload::sandbox
