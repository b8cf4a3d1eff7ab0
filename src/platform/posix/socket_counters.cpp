// socket_counters.cpp - the kernel's view of a TCP connection: its peer, and its byte counts
// (Linux TCP_INFO).
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/posix/socket_counters_internal.h"

#ifdef __linux__
#include <linux/tcp.h>
#endif

#include <cstddef>
#include <cstring>

namespace onlineupload::platform {

std::optional<SocketTraffic> SocketBytesMoved(int socket) {
#ifdef __linux__
  if (socket < 0) return std::nullopt;
  tcp_info info;
  std::memset(&info, 0, sizeof info);
  socklen_t length = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // Kernels before 4.1 fill a shorter structure without the counts.
  const socklen_t needed =
      offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received;
  if (length < needed) return std::nullopt;
  return SocketTraffic{info.tcpi_bytes_received, info.tcpi_bytes_acked};
#else
  (void)socket;
  return std::nullopt;
#endif
}

bool SocketReachedPeer(int socket) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

}  // namespace onlineupload::platform
