// loopback_server.cpp - an HTTP server of canned answers on 127.0.0.1 (Winsock) that records
// each request.
#include "support/loopback_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace onlineupload::testing {
namespace {

struct WinsockStartup {
  WinsockStartup() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};

size_t ContentLength(const std::string& headers) {
  std::string lower;
  for (char c : headers) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::strtoul(headers.c_str() + at + 17, nullptr, 10);
}

}  // namespace

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

LoopbackServer::LoopbackServer(std::string cannedAnswer, uint32_t delay)
    : LoopbackServer(std::vector<std::string>{std::move(cannedAnswer)}, delay) {}

LoopbackServer::LoopbackServer(std::vector<std::string> cannedAnswers, uint32_t delay)
    : answers(std::move(cannedAnswers)), delayMs(delay) {
  static WinsockStartup startup;
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = LoopbackAddress(0);
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(socket, 8);
  int length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  listener = socket;
  thread = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  ::closesocket(static_cast<SOCKET>(listener));  // ends the accept loop
  thread.join();
}

std::vector<std::string> LoopbackServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex);
  return requests;
}

void LoopbackServer::Serve() {
  while (true) {
    SOCKET connection = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
    if (connection == INVALID_SOCKET) return;
    std::string request = ReadRequest(connection);
    size_t served = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back(request);
      served = requests.size();
    }
    const std::string& answer = answers[std::min(served, answers.size()) - 1];
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::send(connection, answer.data(), static_cast<int>(answer.size()), 0);
    ::shutdown(connection, SD_SEND);
    char drain[256];
    while (::recv(connection, drain, sizeof drain, 0) > 0) {
    }
    ::closesocket(connection);
  }
}

std::string LoopbackServer::ReadRequest(uintptr_t connection) {
  std::string received;
  size_t headersEnd = std::string::npos;
  char buffer[4096];
  while (true) {
    if (headersEnd == std::string::npos) {
      headersEnd = received.find("\r\n\r\n");
    }
    if (headersEnd != std::string::npos &&
        received.size() >= headersEnd + 4 + ContentLength(received.substr(0, headersEnd + 2)))
      return received;
    int got = ::recv(static_cast<SOCKET>(connection), buffer, sizeof buffer, 0);
    if (got <= 0) return received;
    received.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace onlineupload::testing
