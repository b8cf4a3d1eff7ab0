// ceiling_client.cpp - onlineupload-bench-ceiling: the least a client can do for the same upload,
// the benchmark's ceiling. One connection (verified TLS, or plain HTTP for Vimeo's upload host); a
// prebuilt head, the file read in 64 KiB pieces and written as they come, the closing line; then
// the answer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kHost = "graph-video.facebook.com";
constexpr const char* kPlainHost = "upload.vimeo.com";
constexpr const char* kBoundary = "---------------------------5A3C19E2077B";
// 64 KiB measured faster than 256 KiB here: a piece read stays in the cache while it is encrypted.
size_t kPieceSize = 64 * 1024;

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  const int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

// The file's own name, as curl sends it.
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

int Fail(const char* what) {
  std::fprintf(stderr, "onlineupload-bench-ceiling: %s\n", what);
  ERR_print_errors_fp(stderr);
  return 1;
}

// The upload's head up to the file's bytes, and what follows them: Facebook's request over TLS,
// Vimeo's upload over plain HTTP, with the fields the library sends.
void BuildRequest(bool secure, const char* path, uint64_t fileSize, std::string& head,
                  std::string& tail) {
  const std::string open = std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; ";
  const std::string fields = secure ? open + "name=\"title\"\r\n\r\nBenchmark upload\r\n" + open +
                                          "name=\"description\"\r\n\r\nA file of random bytes\r\n"
                                    : open + "name=\"ticket_id\"\r\n\r\nbench\r\n" + open +
                                          "name=\"chunk_id\"\r\n\r\n0\r\n";
  const std::string filePart = open + "name=\"" + (secure ? "file" : "file_data") +
                               "\"; filename=\"" + FileName(path) +
                               "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  tail = std::string("\r\n--") + kBoundary + "--\r\n";
  const uint64_t length = fields.size() + filePart.size() + fileSize + tail.size();
  head = std::string("POST ") +
         (secure ? "/me/videos?access_token=bench" : "/upload?ticket_id=bench") +
         " HTTP/1.1\r\nHost: " + (secure ? kHost : kPlainHost) +
         "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
         "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + fields + filePart;
}

// One connection, verified TLS or plain.
class Channel {
 public:
  ~Channel() {
    if (ssl) SSL_free(ssl);
    if (context) SSL_CTX_free(context);
    if (fd >= 0) close(fd);
  }
  bool Open(int port, const char* caBundle) {
    fd = Connect(port);
    if (fd < 0 || caBundle == nullptr) return fd >= 0;
    context = SSL_CTX_new(TLS_client_method());
    if (!context || SSL_CTX_load_verify_locations(context, caBundle, nullptr) != 1) return false;
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    SSL_set_tlsext_host_name(ssl, kHost);
    SSL_set1_host(ssl, kHost);
    return SSL_connect(ssl) == 1;
  }
  bool Write(const char* data, size_t length) {
    while (length > 0) {
      size_t written = 0;
      if (ssl) {
        if (SSL_write_ex(ssl, data, length, &written) != 1) return false;
      } else {
        const ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0) return false;
        written = static_cast<size_t>(n);
      }
      data += written;
      length -= written;
    }
    return true;
  }
  int Read(char* buffer, size_t length) {
    return ssl ? SSL_read(ssl, buffer, static_cast<int>(length))
               : static_cast<int>(recv(fd, buffer, length, 0));
  }

 private:
  int fd = -1;
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5) kPieceSize = std::strtoul(argv[4], nullptr, 10);
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: onlineupload-bench-ceiling FILE PORT CA_BUNDLE|- [PIECE_BYTES]\n"
                 "  with a CA bundle: Facebook's upload over TLS; with -: Vimeo's over HTTP\n");
    return 2;
  }
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (file < 0 || fstat(file, &status) != 0) return Fail("cannot open the file");
  const bool secure = std::string(argv[3]) != "-";
  std::string head;
  std::string tail;
  BuildRequest(secure, argv[1], static_cast<uint64_t>(status.st_size), head, tail);

  Channel channel;
  if (!channel.Open(std::atoi(argv[2]), secure ? argv[3] : nullptr))
    return Fail("cannot connect or TLS handshake failed");
  if (!channel.Write(head.data(), head.size())) return Fail("write failed");
  std::vector<char> piece(kPieceSize);
  for (;;) {
    const ssize_t n = read(file, piece.data(), piece.size());
    if (n < 0) return Fail("read failed");
    if (n == 0) break;
    if (!channel.Write(piece.data(), static_cast<size_t>(n))) return Fail("write failed");
  }
  if (!channel.Write(tail.data(), tail.size())) return Fail("write failed");

  std::string answer;
  char buffer[4096];
  for (;;) {
    const int n = channel.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  close(file);
  if (answer.rfind("HTTP/1.1 200", 0) != 0) return Fail("the sink did not answer 200");
  return 0;
}
