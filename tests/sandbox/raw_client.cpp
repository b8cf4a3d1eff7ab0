// raw_client.cpp - a byte-exact HTTP client for the sandbox tests (POSIX sockets, OpenSSL), so the
// tests of the test oracle do not depend on the library's own HTTP code.
#include "raw_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace onlineupload::sandbox::testing {
namespace {

// Connects to a loopback port and exchanges raw bytes, in plain TCP or through OpenSSL, with ssl
// being null in the plain case. ReadSome is the one place that reads the connection; FillUntil and
// ReadUntilClosed append what it returns to received, and ReadResponse cuts one answer off the
// front, leaving later bytes for the next call. Connecting happens on a blocking socket, which the
// Connect functions then make non-blocking so that reads can keep to a deadline. Deadlines are
// fixed once per call and passed down as the milliseconds left.
int ConnectLoopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as waiting forever. Fractions are cut off, so
// 0.9 ms left counts as none.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// Returns the first match, as a pointer into headers that is valid while the response lives
// unchanged. The sizes are compared first because strncasecmp looks at name.size() characters
// only, and "Content" would otherwise match "Content-Length".
const std::string* RawResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
      return &value;
  }
  return nullptr;
}

// Takes ownership of the descriptor and of both OpenSSL objects.
RawClient::RawClient(int fd, SSL_CTX* context, SSL* ssl) : fd(fd), context(context), ssl(ssl) {}

// SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it and it is closed
// here. SSL_free sends no close_notify either; HalfClose does that.
RawClient::~RawClient() {
  if (ssl != nullptr) SSL_free(ssl);
  if (context != nullptr) SSL_CTX_free(context);
  ::close(fd);
}

std::unique_ptr<RawClient> RawClient::Connect(uint16_t port) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return nullptr;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // The constructor is private, so std::make_unique cannot call it.
  return std::unique_ptr<RawClient>(new RawClient(fd, nullptr, nullptr));
}

std::unique_ptr<RawClient> RawClient::ConnectTls(uint16_t port, const std::string& caFile,
                                                 const std::string& serverName,
                                                 long* verifyResult) {
  const int fd = ConnectLoopback(port);
  if (fd < 0) return nullptr;
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // A new context trusts no authority by itself, so the certificates in caFile alone decide which
  // chains verify.
  SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, fd);
  SSL_set_tlsext_host_name(ssl, serverName.c_str());
  // The line before only tells the server which name is wanted; this one makes a certificate for
  // another name fail the handshake.
  SSL_set1_host(ssl, serverName.c_str());
  // From here the client owns all three resources, and the early return below releases them.
  auto client = std::unique_ptr<RawClient>(new RawClient(fd, context, ssl));
  const bool connected = SSL_connect(ssl) == 1;
  // Has to be read before a failed client is destroyed together with its ssl. The result is
  // X509_V_OK also when the handshake broke off before a certificate came, and the variable stays
  // untouched when the TCP connection fails.
  if (verifyResult != nullptr) *verifyResult = SSL_get_verify_result(ssl);
  // SSL_get_error consults the thread's error queue, so entries left over would distort the
  // verdict on a later call.
  ERR_clear_error();
  if (!connected) return nullptr;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return client;
}

// The socket is non-blocking once connected: a TLS 1.3 session ticket can make the socket readable
// without application data, and a read must then wait again rather than block past the deadline.
bool RawClient::WaitFor(short events, int timeoutMs) {
  // poll also reports hang-ups and errors that were not asked for; these count as ready, and the
  // next read or write reveals them.
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, timeoutMs) > 0;
}

bool RawClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t written = 0;
    if (ssl != nullptr) {
      // A retried write has to repeat the same data, which holds because bytes moves on only after
      // a success.
      if (SSL_write_ex(ssl, bytes.data(), bytes.size(), &written) != 1) {
        const int error = SSL_get_error(ssl, 0);
        ERR_clear_error();
        // TLS may need to read before it can write, so either direction can be the one to wait
        // for. The 5 seconds apply to one wait, not to the whole call.
        if ((error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) &&
            WaitFor(POLLOUT | POLLIN, 5000))
          continue;
        return false;
      }
    } else {
      // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
      // and end the test process.
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLOUT, 5000)) continue;
      if (n <= 0) return false;
      written = static_cast<size_t>(n);
    }
    bytes.remove_prefix(written);
  }
  return true;
}

void RawClient::HalfClose() {
  // Comes before the shutdown because close_notify still has to go out through the write side;
  // reading stays possible after both.
  if (ssl != nullptr) SSL_shutdown(ssl);
  ::shutdown(fd, SHUT_WR);
}

long RawClient::ReadSome(char* buffer, size_t size, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Reads before polling, since OpenSSL can hold decrypted bytes that poll does not see, and so
    // that waiting data is returned even with no time left.
    if (ssl == nullptr) {
      const ssize_t n = ::recv(fd, buffer, size, 0);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;  // a reset counts as closed
    } else {
      size_t got = 0;
      if (SSL_read_ex(ssl, buffer, size, &got) == 1) return static_cast<long>(got);
      const int error = SSL_get_error(ssl, 0);
      ERR_clear_error();
      if (error != SSL_ERROR_WANT_READ) return 0;
    }
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || !WaitFor(POLLIN, left)) return -1;
  }
}

bool RawClient::FillUntil(size_t bytes, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char chunk[16384];
  // Counts the total held, not the bytes added; a read may overshoot, and the surplus stays in
  // received.
  while (received.size() < bytes) {
    const long n = ReadSome(chunk, sizeof chunk, MillisecondsLeft(deadline));
    if (n <= 0) return false;
    received.append(chunk, static_cast<size_t>(n));
  }
  return true;
}

std::optional<RawResponse> RawClient::ReadResponse(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t end;
  while ((end = received.find("\r\n\r\n")) == std::string::npos) {
    // Asks for one byte more than is held, so any arrival triggers a new search.
    if (!FillUntil(received.size() + 1, MillisecondsLeft(deadline))) return std::nullopt;
  }
  RawResponse response;
  const std::string head = received.substr(0, end);
  received.erase(0, end + 4);
  size_t lineEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, lineEnd);
  if (statusLine.size() < 12 || !statusLine.starts_with("HTTP/1.")) return std::nullopt;
  // In "HTTP/1.1 404 Not Found" the code takes positions 9 to 11, hence the minimum of 12
  // characters above.
  response.status = std::stoi(statusLine.substr(9, 3));
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line =
        head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t valueStart = line.find_first_not_of(' ', colon + 1);
    response.headers.emplace_back(line.substr(0, colon),
                                  valueStart == std::string::npos ? "" : line.substr(valueStart));
  }
  const std::string* length = response.Header("Content-Length");
  // Without a Content-Length the body is empty and complete, and whatever follows the head stays
  // in received.
  const size_t announced = length != nullptr ? std::stoul(*length) : 0;
  response.complete = FillUntil(announced, MillisecondsLeft(deadline));
  // On a timeout this takes the shorter part that arrived, and complete is false.
  response.body = received.substr(0, announced);
  received.erase(0, response.body.size());
  return response;
}

std::string RawClient::ReadUntilClosed(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char chunk[16384];
  for (;;) {
    const long n = ReadSome(chunk, sizeof chunk, MillisecondsLeft(deadline));
    if (n <= 0) break;
    received.append(chunk, static_cast<size_t>(n));
  }
  // Hands over earlier leftovers too and empties received, which ClosedWithin needs to be empty.
  std::string all;
  all.swap(received);
  return all;
}

bool RawClient::ClosedWithin(int timeoutMs) {
  if (!received.empty()) return false;
  char byte;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // A byte read here gives 1 and a timeout -1, so both yield false.
  return ReadSome(&byte, 1, MillisecondsLeft(deadline)) == 0;
}

std::optional<RawResponse> ExchangeOnce(uint16_t port, std::string_view request) {
  const auto client = RawClient::Connect(port);
  if (!client || !client->Send(request)) return std::nullopt;
  return client->ReadResponse();
}

std::optional<RawResponse> ExchangeOnceTls(uint16_t port, const std::string& caFile,
                                           const std::string& host, std::string_view request) {
  const auto client = RawClient::ConnectTls(port, caFile, host);
  if (!client || !client->Send(request)) return std::nullopt;
  return client->ReadResponse();
}

}  // namespace onlineupload::sandbox::testing
