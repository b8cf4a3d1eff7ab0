// loopback_client.cpp - a byte-exact HTTP client for local listeners (POSIX sockets or Winsock).
#include "support/loopback_client.h"

#if defined(_WIN32)
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
#else
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdlib>

namespace onlineupload::testing {
namespace {

#if defined(_WIN32)
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { closesocket(s); }
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) { close(s); }
#endif

Socket Connect(const std::string& address, uint16_t port) {
#if defined(_WIN32)
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return kNoSocket;
#endif
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return kNoSocket;
  Socket s = socket(found->ai_family, SOCK_STREAM, 0);
  if (s != kNoSocket && connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
    CloseSocket(s);
    s = kNoSocket;
  }
  freeaddrinfo(found);
  return s;
}

}  // namespace

std::string LoopbackReply::Header(const std::string& name) const {
  size_t line = head.find("\r\n");
  while (line != std::string::npos && line + 2 < head.size()) {
    const size_t end = head.find("\r\n", line + 2);
    const std::string text = head.substr(line + 2, end - line - 2);
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon == name.size()) {
      bool same = true;
      for (size_t i = 0; i < colon; ++i)
        same = same && std::tolower(static_cast<unsigned char>(text[i])) ==
                           std::tolower(static_cast<unsigned char>(name[i]));
      if (same) return text.substr(text.find_first_not_of(' ', colon + 1));
    }
    line = end;
  }
  return {};
}

namespace {

// Sends request on the connection s, reads until the peer closes, and closes s.
LoopbackReply ExchangeOn(Socket s, const std::string& request) {
  LoopbackReply reply;
  if (s == kNoSocket) return reply;
  reply.connected = true;
  send(s, request.data(), static_cast<int>(request.size()), 0);
  std::string all;
  char buffer[4096];
  int got;
  while ((got = static_cast<int>(recv(s, buffer, sizeof buffer, 0))) > 0)
    all.append(buffer, static_cast<size_t>(got));
  CloseSocket(s);
  const size_t split = all.find("\r\n\r\n");
  reply.head = all.substr(0, split);
  if (split != std::string::npos) reply.body = all.substr(split + 4);
  if (reply.head.size() > 12) reply.status = std::atoi(reply.head.substr(9, 3).c_str());
  return reply;
}

}  // namespace

LoopbackReply ExchangeWithLoopback(const std::string& address, uint16_t port,
                                   const std::string& request) {
  return ExchangeOn(Connect(address, port), request);
}

LoopbackReply GetFromLoopback(uint16_t port, const std::string& target) {
  return ExchangeWithLoopback("127.0.0.1", port,
                              "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                  std::to_string(port) + "\r\nConnection: close\r\n\r\n");
}

bool ConnectsTo(const std::string& address, uint16_t port) {
  const Socket s = Connect(address, port);
  if (s == kNoSocket) return false;
  CloseSocket(s);
  return true;
}

}  // namespace onlineupload::testing

namespace onlineupload::testing {

HeldLoopbackConnection::HeldLoopbackConnection(uint16_t port)
    : socket(static_cast<intptr_t>(Connect("127.0.0.1", port))) {}

HeldLoopbackConnection::~HeldLoopbackConnection() {
  if (Connected()) CloseSocket(static_cast<Socket>(socket));
}

bool HeldLoopbackConnection::Connected() const { return static_cast<Socket>(socket) != kNoSocket; }

LoopbackReply HeldLoopbackConnection::Exchange(const std::string& request) {
  const Socket s = static_cast<Socket>(socket);
  socket = static_cast<intptr_t>(kNoSocket);
  return ExchangeOn(s, request);
}

}  // namespace onlineupload::testing
