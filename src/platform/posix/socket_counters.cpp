// socket_counters.cpp - the kernel's byte count of a TCP connection (Linux TCP_INFO).
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/posix/socket_counters_internal.h"

#ifdef __linux__
#include <linux/tcp.h>
#endif

#include <cstddef>
#include <cstring>

namespace onlineupload::platform {

std::optional<uint64_t> SocketBytesReceived(int socket) {
#ifdef __linux__
  if (socket < 0) return std::nullopt;
  tcp_info info;
  std::memset(&info, 0, sizeof info);
  socklen_t length = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // Kernels before 4.1 fill a shorter structure without the count.
  const socklen_t needed =
      offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received;
  if (length < needed) return std::nullopt;
  return info.tcpi_bytes_received;
#else
  (void)socket;
  return std::nullopt;
#endif
}

}  // namespace onlineupload::platform
