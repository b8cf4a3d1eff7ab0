// socket_stream.cpp - one accepted connection, plain or TLS, read and written as a byte stream.
#include "sandbox/server/socket_stream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace onlineupload::sandbox {

SocketStream::SocketStream(int fd, SSL_CTX* tls) : fd(fd) {
  // Answers and handshake messages go out at once instead of waiting for the peer's delayed ACK.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (tls != nullptr) {
    ssl = SSL_new(tls);
    if (ssl != nullptr) SSL_set_fd(ssl, fd);
  }
}

SocketStream::~SocketStream() { Close(); }

void SocketStream::SetIdleTimeout(uint32_t milliseconds) {
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
  limit.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool SocketStream::Handshake() {
  if (ssl == nullptr) return fd >= 0;
  const bool ok = SSL_accept(ssl) == 1;
  ERR_clear_error();
  return ok;
}

namespace {

// After a failed socket call on a socket with SO_RCVTIMEO / SO_SNDTIMEO.
bool IsTimeOut(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

long SocketStream::Read(char* buffer, size_t size) {
  if (ssl == nullptr) {
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, size, 0);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) {
        timedOut = IsTimeOut(errno);
        return -1;
      }
    }
  }
  size_t got = 0;
  errno = 0;
  if (SSL_read_ex(ssl, buffer, size, &got) == 1) return static_cast<long>(got);
  const int error = SSL_get_error(ssl, 0);
  timedOut = error == SSL_ERROR_WANT_READ || (error == SSL_ERROR_SYSCALL && IsTimeOut(errno));
  ERR_clear_error();
  return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

bool SocketStream::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t written = 0;
    if (ssl == nullptr) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      written = static_cast<size_t>(n);
    } else if (SSL_write_ex(ssl, bytes.data(), bytes.size(), &written) != 1) {
      ERR_clear_error();
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool SocketStream::WaitReadable(int timeoutMs) {
  if (ssl != nullptr && SSL_pending(ssl) > 0) return true;
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, timeoutMs) > 0;
}

bool SocketStream::PeerClosed() {
  pollfd entry{fd, POLLRDHUP, 0};
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void SocketStream::FinishGracefully(int lingerMs) {
  if (ssl != nullptr) {
    SSL_shutdown(ssl);
    ERR_clear_error();
  }
  ::shutdown(fd, SHUT_WR);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs);
  char sink[16 * 1024];
  while (std::chrono::steady_clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!WaitReadable(static_cast<int>(left.count()) + 1)) break;
    if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
  }
}

void SocketStream::Shutdown() {
  std::lock_guard<std::mutex> lock(mutex);
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void SocketStream::Close() {
  std::lock_guard<std::mutex> lock(mutex);
  if (ssl != nullptr) {
    SSL_free(ssl);
    ssl = nullptr;
  }
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace onlineupload::sandbox
