// endless_answer_server.cpp - a plain HTTP peer on loopback that takes a request and then answers
// with a chunked body that goes on for as long as the client reads (up to 256 MiB).
#include "support/endless_answer_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace onlineupload::testing {
namespace {

constexpr uint64_t kGiveUpAfter = 256ull << 20;

// Reads the request head and as much body as its Content-Length announces.
bool ReadRequest(int connection) {
  std::string received;
  char buffer[65536];
  size_t headEnd = std::string::npos;
  while (headEnd == std::string::npos) {
    const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received.append(buffer, static_cast<size_t>(n));
    headEnd = received.find("\r\n\r\n");
  }
  uint64_t length = 0;
  const size_t field = received.find("Content-Length: ");
  if (field != std::string::npos && field < headEnd)
    length = std::strtoull(received.c_str() + field + 16, nullptr, 10);
  uint64_t body = received.size() - headEnd - 4;
  while (body < length) {
    const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    body += static_cast<uint64_t>(n);
  }
  return true;
}

// Gives up when the client goes away or the server stops, even while the client reads nothing.
bool SendAll(int connection, const std::string& bytes, const std::atomic<bool>& stopping) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (stopping.load()) return false;
    pollfd writable{connection, POLLOUT, 0};
    if (poll(&writable, 1, 50) != 1) continue;
    const ssize_t n =
        send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

EndlessAnswerServer::EndlessAnswerServer(const std::string& host) {
  listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 8);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  connectTo = std::make_unique<ScopedEnvironment>(
      "ONLINEUPLOAD_CONNECT_TO", host + ":80:127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  acceptor = std::thread([this] { AcceptLoop(); });
}

EndlessAnswerServer::~EndlessAnswerServer() {
  stopping.store(true);
  acceptor.join();
  close(listener);
}

void EndlessAnswerServer::AcceptLoop() {
  std::vector<std::thread> connections;
  while (!stopping.load()) {
    pollfd ready{listener, POLLIN, 0};
    if (poll(&ready, 1, 50) != 1) continue;
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) connections.emplace_back([this, connection] { Serve(connection); });
  }
  for (std::thread& connection : connections) connection.join();
}

void EndlessAnswerServer::Serve(int connection) {
  const timeval patience{10, 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  if (ReadRequest(connection) &&
      SendAll(connection, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", stopping)) {
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
    // Bounded after all, so that a client without a limit of its own fails its test rather than
    // exhausting the machine.
    while (bytesSent.load() < kGiveUpAfter && SendAll(connection, chunk, stopping))
      bytesSent += 0x4000;
  }
  close(connection);
}

}  // namespace onlineupload::testing
