// loopback_listener.cpp - bind, listen, and the port the system chose.
#include "support/loopback_listener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace onlineupload::testing {

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

LoopbackListener::LoopbackListener(int backlog) {
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no loopback listener");
  }
  port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { ::close(fd); }

}  // namespace onlineupload::testing
