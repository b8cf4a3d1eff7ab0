// loopback_socket.cpp - the loopback listener's sockets over Winsock and select.
// winsock2.h before windows.h, which would bring the older winsock.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "platform/shared/loopback_socket_internal.h"

namespace onlineupload::platform {
namespace {

// Whether the socket becomes readable within timeoutMs.
bool Readable(SOCKET socket, uint32_t timeoutMs) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval wait{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
  return ::select(0, &set, nullptr, nullptr, &wait) > 0;
}

}  // namespace

int FirstReadable(const LoopbackSocket* sockets, size_t count, uint32_t timeoutMs) {
  if (count > FD_SETSIZE) return -1;
  fd_set set;
  FD_ZERO(&set);
  for (size_t i = 0; i < count; ++i) FD_SET(static_cast<SOCKET>(sockets[i]), &set);
  timeval wait{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
  if (::select(0, &set, nullptr, nullptr, &wait) <= 0) return -1;
  for (size_t i = 0; i < count; ++i) {
    if (FD_ISSET(static_cast<SOCKET>(sockets[i]), &set)) return static_cast<int>(i);
  }
  return -1;
}

// Every listening socket holds one Winsock start, given back when it closes.
LoopbackSocket OpenLoopbackListener(uint16_t* port) {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return kNoLoopbackSocket;
  const SOCKET listener =
      ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (listener == INVALID_SOCKET) {
    ::WSACleanup();
    return kNoLoopbackSocket;
  }
  // No other program may bind the same port beside it.
  BOOL exclusive = TRUE;
  ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&exclusive),
               sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(listener);
    ::WSACleanup();
    return kNoLoopbackSocket;
  }
  *port = ntohs(address.sin_port);
  return static_cast<LoopbackSocket>(listener);
}

LoopbackSocket AcceptLoopbackConnection(LoopbackSocket listener, uint32_t timeoutMs) {
  const SOCKET socket = static_cast<SOCKET>(listener);
  if (!Readable(socket, timeoutMs)) return kNoLoopbackSocket;
  const SOCKET connection = ::accept(socket, nullptr, nullptr);
  return connection == INVALID_SOCKET ? kNoLoopbackSocket : static_cast<LoopbackSocket>(connection);
}

int ReceiveFromLoopback(LoopbackSocket connection, char* buffer, size_t size, uint32_t timeoutMs) {
  const SOCKET socket = static_cast<SOCKET>(connection);
  if (!Readable(socket, timeoutMs)) return -1;
  const int part = size > 0x10000 ? 0x10000 : static_cast<int>(size);
  return ::recv(socket, buffer, part, 0);
}

void SendToLoopback(LoopbackSocket connection, std::string_view data) {
  const SOCKET socket = static_cast<SOCKET>(connection);
  while (!data.empty()) {
    const int part = data.size() > 0x10000 ? 0x10000 : static_cast<int>(data.size());
    const int sent = ::send(socket, data.data(), part, 0);
    if (sent <= 0) return;
    data.remove_prefix(static_cast<size_t>(sent));
  }
}

void CloseLoopbackConnection(LoopbackSocket connection) {
  if (connection != kNoLoopbackSocket) ::closesocket(static_cast<SOCKET>(connection));
}

void CloseLoopbackListener(LoopbackSocket listener) {
  if (listener == kNoLoopbackSocket) return;
  ::closesocket(static_cast<SOCKET>(listener));
  ::WSACleanup();
}

}  // namespace onlineupload::platform
