// socket_stream.h - one accepted connection, plain or TLS, read and written as a byte stream.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace onlineupload::sandbox {

class SocketStream {
 public:
  // Takes ownership of fd; tls (may be null) makes the stream speak TLS after Handshake().
  SocketStream(int fd, SSL_CTX* tls);
  ~SocketStream();
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  // Reads and writes (the handshake's too) that make no progress for this long fail; 0: never.
  void SetIdleTimeout(uint32_t milliseconds);
  bool Handshake();  // true at once for plain streams
  // Bytes read (> 0), 0 at the end of the peer's data, -1 on an error.
  long Read(char* buffer, size_t size);
  // Whether the last failed read failed because the peer was silent for the idle time-out.
  bool TimedOut() const { return timedOut; }
  bool WriteAll(std::string_view bytes);
  // Whether bytes can be read within timeoutMs (buffered TLS data counts).
  bool WaitReadable(int timeoutMs);
  // Whether the peer has ended its direction or the connection is gone, without reading.
  bool PeerClosed();
  // Ends our direction (close_notify for TLS), then reads and drops what the peer still sends
  // for up to lingerMs, so a final answer is not lost to a reset caused by unread bytes.
  void FinishGracefully(int lingerMs);
  // Ends both directions so a thread blocked in Read or Write returns; safe from any thread.
  void Shutdown();
  // Releases the socket; only on the thread that reads and writes.
  void Close();

 private:
  std::mutex mutex;  // guards fd against Shutdown racing Close
  int fd;
  SSL* ssl = nullptr;
  bool timedOut = false;
};

}  // namespace onlineupload::sandbox
