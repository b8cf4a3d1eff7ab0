// paced_relay.cpp - one thread accepts, one thread per connection relays with poll.
#include "support/paced_relay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "support/loopback_listener.h"

namespace onlineupload::testing {
namespace {

constexpr int kPollMs = 20;

bool SendAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

PacedRelay::PacedRelay(uint16_t upstream, size_t pieceBytes, uint32_t pause)
    : upstreamPort(upstream), bytes(pieceBytes), pauseMs(pause) {
  acceptor = std::thread([this] { Accept(); });
}

PacedRelay::~PacedRelay() {
  stopping = true;
  acceptor.join();
  for (std::thread& pump : pumps) pump.join();
}

void PacedRelay::Accept() {
  while (!stopping) {
    pollfd waiting{listener.Fd(), POLLIN, 0};
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    const int client = ::accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) pumps.emplace_back([this, client] { Pump(client); });
  }
}

void PacedRelay::Pump(int client) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = LoopbackAddress(upstreamPort);
  if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(server);
    ::close(client);
    return;
  }
  std::vector<char> buffer(64 * 1024);
  bool open = true;
  while (open && !stopping) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(ends, 2, kPollMs) <= 0) continue;
    if (ends[0].revents != 0) {
      const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
      open = got > 0 && SendAll(server, buffer.data(), static_cast<size_t>(got));
    }
    if (open && ends[1].revents != 0) {
      const ssize_t got = ::recv(server, buffer.data(), bytes, 0);
      open = got > 0 && SendAll(client, buffer.data(), static_cast<size_t>(got));
      if (open) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
  }
  ::close(server);
  ::close(client);
}

}  // namespace onlineupload::testing
