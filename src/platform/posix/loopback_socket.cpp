// loopback_socket.cpp - the loopback listener's sockets over POSIX sockets and poll.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/shared/loopback_socket_internal.h"

namespace onlineupload::platform {
namespace {

// Whether fd becomes readable within timeoutMs.
bool Readable(int fd, uint32_t timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(timeoutMs));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

int FirstReadable(const LoopbackSocket* sockets, size_t count, uint32_t timeoutMs) {
  std::vector<pollfd> entries;
  for (size_t i = 0; i < count; ++i) entries.push_back({static_cast<int>(sockets[i]), POLLIN, 0});
  int ready;
  do {
    ready = ::poll(entries.data(), entries.size(), static_cast<int>(timeoutMs));
  } while (ready < 0 && errno == EINTR);
  for (size_t i = 0; ready > 0 && i < count; ++i) {
    if (entries[i].revents != 0) return static_cast<int>(i);
  }
  return -1;
}

LoopbackSocket OpenLoopbackListener(uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoLoopbackSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return kNoLoopbackSocket;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

LoopbackSocket AcceptLoopbackConnection(LoopbackSocket listener, uint32_t timeoutMs) {
  const int fd = static_cast<int>(listener);
  if (!Readable(fd, timeoutMs)) return kNoLoopbackSocket;
  const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  return connection < 0 ? kNoLoopbackSocket : connection;
}

int ReceiveFromLoopback(LoopbackSocket connection, char* buffer, size_t size, uint32_t timeoutMs) {
  const int fd = static_cast<int>(connection);
  if (!Readable(fd, timeoutMs)) return -1;
  ssize_t got;
  do {
    got = ::recv(fd, buffer, size, 0);
  } while (got < 0 && errno == EINTR);
  return static_cast<int>(got);
}

void SendToLoopback(LoopbackSocket connection, std::string_view data) {
  const int fd = static_cast<int>(connection);
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    data.remove_prefix(static_cast<size_t>(sent));
  }
}

void CloseLoopbackConnection(LoopbackSocket connection) {
  if (connection != kNoLoopbackSocket) ::close(static_cast<int>(connection));
}

void CloseLoopbackListener(LoopbackSocket listener) { CloseLoopbackConnection(listener); }

}  // namespace onlineupload::platform
