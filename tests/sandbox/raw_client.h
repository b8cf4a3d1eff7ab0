// raw_client.h - a byte-exact HTTP client for the sandbox tests (POSIX sockets, OpenSSL), so the
// tests of the test oracle do not depend on the library's own HTTP code.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::sandbox::testing {

struct RawResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool complete = false;  // the whole announced body arrived

  const std::string* Header(std::string_view name) const;
};

class RawClient {
 public:
  static std::unique_ptr<RawClient> Connect(uint16_t port);
  // TLS verifying the peer against caFile for serverName (also sent as SNI); null when the
  // connection or the handshake fails, with OpenSSL's verification result in *verifyResult.
  static std::unique_ptr<RawClient> ConnectTls(uint16_t port, const std::string& caFile,
                                               const std::string& serverName,
                                               long* verifyResult = nullptr);
  ~RawClient();

  bool Send(std::string_view bytes);
  void HalfClose();  // no more bytes from us; the server sees the end of our data
  // One answer framed by its Content-Length; nullopt when no status line arrives in time.
  std::optional<RawResponse> ReadResponse(int timeoutMs = 5000);
  // Everything until the server closes (or timeoutMs passes).
  std::string ReadUntilClosed(int timeoutMs = 5000);
  // True when the server closed the connection within timeoutMs without sending more bytes.
  bool ClosedWithin(int timeoutMs);

 private:
  RawClient(int fd, SSL_CTX* context, SSL* ssl);
  bool WaitFor(short events, int timeoutMs);
  long ReadSome(char* buffer, size_t size,
                int timeoutMs);  // > 0 bytes, 0 closed, -1 timeout or error
  bool FillUntil(size_t bytes, int timeoutMs);

  int fd;
  SSL_CTX* context;
  SSL* ssl;
  std::string received;  // read but not yet consumed
};

// Sends request on a new connection and reads one answer.
std::optional<RawResponse> ExchangeOnce(uint16_t port, std::string_view request);
std::optional<RawResponse> ExchangeOnceTls(uint16_t port, const std::string& caFile,
                                           const std::string& host, std::string_view request);

}  // namespace onlineupload::sandbox::testing
