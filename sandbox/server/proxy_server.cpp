// proxy_server.cpp - an HTTP proxy on loopback that hands the emulated hosts' traffic to the
// sandbox's own listeners: CONNECT tunnels to the HTTPS one, absolute-URI requests to the HTTP one.
#include "sandbox/server/proxy_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "sandbox/server/request_head.h"
#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

bool SendAll(int socket, const char* data, size_t length) {
  while (length > 0) {
    ssize_t sent = ::send(socket, data, length, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

bool SendText(int socket, std::string_view text) {
  return SendAll(socket, text.data(), text.size());
}

void Refuse(int socket, std::string_view status) {
  SendText(socket, "HTTP/1.1 " + std::string(status) +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

enum class HeadRead { kComplete, kEnded, kTooLarge };

// Reads until the end of the request head, as long as the listeners take; what came after it
// stays in the buffer.
HeadRead ReadHead(int socket, std::string& buffer, size_t& headEnd) {
  char chunk[4096];
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() >= kMaxRequestHeadBytes) return HeadRead::kTooLarge;
    ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0) return HeadRead::kEnded;
    buffer.append(chunk, static_cast<size_t>(got));
  }
  headEnd += 4;
  return headEnd > kMaxRequestHeadBytes ? HeadRead::kTooLarge : HeadRead::kComplete;
}

// Ends our direction and drops what the client still sends for a moment, so that an answer given
// before the request was read whole is not lost to a reset.
void DrainBriefly(int socket) {
  ::shutdown(socket, SHUT_WR);
  char sink[16384];
  pollfd entry{socket, POLLIN, 0};
  for (int rounds = 0; rounds < 10 && ::poll(&entry, 1, 100) > 0; ++rounds) {
    if (::recv(socket, sink, sizeof sink, 0) <= 0) return;
  }
}

int ConnectLoopback(uint16_t port) {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

// Splits "host:port" (port optional, IPv6 literals in brackets); false when the port is bad.
bool SplitAuthority(std::string_view authority, uint16_t defaultPort, std::string& host,
                    uint16_t& port) {
  size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    std::string digits(authority.substr(colon + 1));
    char* end = nullptr;
    long value = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || value <= 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    authority = authority.substr(0, colon);
  } else {
    port = defaultPort;
  }
  host = ToLowerAscii(std::string(authority));
  return !host.empty();
}

// The request head with "Connection: close" in place of the client's connection headers: one
// request per connection, so a client never sends its next request, perhaps a CONNECT for another
// host, down a connection that already leads to the HTTP listener.
std::string OneRequestHead(std::string_view head) {
  std::string rewritten;
  size_t start = 0;
  while (start < head.size()) {
    size_t end = head.find("\r\n", start);
    if (end == std::string_view::npos) end = head.size();
    std::string_view line = head.substr(start, end - start);
    start = end + 2;
    if (line.empty()) break;
    const std::string name = ToLowerAscii(std::string(line.substr(0, line.find(':'))));
    if (name == "connection" || name == "proxy-connection" || name == "keep-alive") continue;
    rewritten.append(line).append("\r\n");
  }
  return rewritten + "Connection: close\r\n\r\n";
}

// Copies bytes both ways until both directions have ended.
void Relay(int client, int upstream) {
  pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
  bool open[2] = {true, true};
  char buffer[16384];
  while (open[0] || open[1]) {
    for (int i = 0; i < 2; ++i) fds[i].events = open[i] ? POLLIN : 0;
    if (::poll(fds, 2, -1) < 0) return;
    for (int i = 0; i < 2; ++i) {
      if (!open[i] || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const int from = fds[i].fd;
      const int to = fds[1 - i].fd;
      ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
      if (got <= 0 || !SendAll(to, buffer, static_cast<size_t>(got))) {
        if (got < 0) return;
        open[i] = false;
        ::shutdown(to, SHUT_WR);
      }
    }
  }
}

}  // namespace

ProxyServer::ProxyServer(uint16_t port, Route routeTo, uint32_t idleTimeoutMs)
    : requestedPort(port), idleTimeoutMs(idleTimeoutMs), route(std::move(routeTo)) {}

ProxyServer::~ProxyServer() { Stop(); }

bool ProxyServer::Start() {
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(requestedPort);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 64) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    listener = -1;
    return false;
  }
  boundPort = ntohs(address.sin_port);
  stopping = false;
  acceptor = std::thread([this] { Accept(); });
  return true;
}

void ProxyServer::Stop() {
  if (listener < 0) return;
  stopping = true;
  ::shutdown(listener, SHUT_RDWR);
  if (acceptor.joinable()) acceptor.join();
  ::close(listener);
  listener = -1;
  std::list<Connection> ended;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (Connection& connection : connections) {
      ::shutdown(connection.client, SHUT_RDWR);
      int upstream = connection.upstream.load();
      if (upstream >= 0) ::shutdown(upstream, SHUT_RDWR);
    }
    ended.splice(ended.end(), connections);
  }
  for (Connection& connection : ended) {
    if (connection.thread.joinable()) connection.thread.join();
  }
}

void ProxyServer::Accept() {
  while (!stopping) {
    int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (stopping) return;
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = connections.begin(); it != connections.end();) {
      if (!it->done) {
        ++it;
        continue;
      }
      it->thread.join();
      it = connections.erase(it);
    }
    const timeval limit{static_cast<time_t>(idleTimeoutMs / 1000),
                        static_cast<suseconds_t>(idleTimeoutMs % 1000) * 1000};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    Connection& connection = connections.emplace_back();
    connection.client = client;
    try {
      connection.thread = std::thread([this, &connection] { Serve(connection); });
    } catch (const std::system_error&) {
      // No thread to be had (a process or memory limit): this client is closed, the proxy goes on.
      connections.pop_back();
      ::close(client);
    }
  }
}

// The first request decides where the connection goes. A tunnel relays everything after it; a
// plain request goes to the HTTP listener (which takes the absolute form itself) as the
// connection's only request.
void ProxyServer::Serve(Connection& connection) {
  const int client = connection.client;
  std::string buffer;
  size_t headEnd = 0;
  const HeadRead head = ReadHead(client, buffer, headEnd);
  if (head == HeadRead::kTooLarge) {
    Refuse(client, "431 Request Header Fields Too Large");
    DrainBriefly(client);
  }
  if (head == HeadRead::kComplete) {
    std::string_view line(buffer.data(), buffer.find("\r\n"));
    size_t space = line.find(' ');
    size_t secondSpace = line.find(' ', space + 1);
    std::string_view method = line.substr(0, space);
    std::string_view target =
        space == std::string_view::npos || secondSpace == std::string_view::npos
            ? std::string_view()
            : line.substr(space + 1, secondSpace - space - 1);
    const bool tunnel = method == "CONNECT";
    constexpr std::string_view kHttp = "http://";
    std::string host;
    uint16_t port = 0;
    bool understood = false;
    if (tunnel) {
      understood = SplitAuthority(target, 443, host, port);
    } else if (target.size() > kHttp.size() &&
               ToLowerAscii(std::string(target.substr(0, kHttp.size()))) == kHttp) {
      std::string_view rest = target.substr(kHttp.size());
      understood = SplitAuthority(rest.substr(0, rest.find_first_of("/?#")), 80, host, port);
    }
    const uint16_t local = understood ? route(host, port) : 0;
    int upstream = local != 0 ? ConnectLoopback(local) : -1;
    connection.upstream = upstream;
    if (!understood) {
      Refuse(client, "400 Bad Request");
    } else if (local == 0) {
      Refuse(client, "403 Forbidden");
    } else if (upstream < 0) {
      Refuse(client, "502 Bad Gateway");
    } else if (tunnel ? SendText(client, "HTTP/1.1 200 Connection Established\r\n\r\n") &&
                            SendText(upstream, std::string_view(buffer).substr(headEnd))
                      : SendText(upstream,
                                 OneRequestHead(std::string_view(buffer).substr(0, headEnd)) +
                                     buffer.substr(headEnd))) {
      Relay(client, upstream);
    }
  }
  std::lock_guard<std::mutex> lock(mutex);
  int upstream = connection.upstream.exchange(-1);
  if (upstream >= 0) ::close(upstream);
  ::close(client);
  connection.client = -1;
  connection.done = true;
}

}  // namespace onlineupload::sandbox
