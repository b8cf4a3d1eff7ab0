// ceiling_client.cpp - onlineupload-bench-ceiling: the least a client can do for the same upload,
// the benchmark's ceiling. One verified TLS connection; a prebuilt head, the file read in 64 KiB
// pieces and written as they come, the closing line; then the answer.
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
constexpr const char* kBoundary = "---------------------------5A3C19E2077B";
// 64 KiB measured faster than 256 KiB here: a piece read stays in the cache while it is encrypted.
size_t kPieceSize = 64 * 1024;

bool WriteAll(SSL* ssl, const char* data, size_t length) {
  while (length > 0) {
    size_t written = 0;
    if (SSL_write_ex(ssl, data, length, &written) != 1) return false;
    data += written;
    length -= written;
  }
  return true;
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5) kPieceSize = std::strtoul(argv[4], nullptr, 10);
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: onlineupload-bench-ceiling FILE PORT CA_BUNDLE [PIECE_BYTES]\n");
    return 2;
  }
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (file < 0 || fstat(file, &status) != 0) return Fail("cannot open the file");

  const std::string fields =
      std::string("--") + kBoundary +
      "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n"
      "Benchmark upload\r\n--" +
      kBoundary +
      "\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n"
      "A file of random bytes\r\n--" +
      kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
      FileName(argv[1]) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  const std::string tail = std::string("\r\n--") + kBoundary + "--\r\n";
  const uint64_t length = fields.size() + static_cast<uint64_t>(status.st_size) + tail.size();
  const std::string head = std::string("POST /me/videos?access_token=bench HTTP/1.1\r\nHost: ") +
                           kHost + "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                           "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + fields;

  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context || SSL_CTX_load_verify_locations(context, argv[3], nullptr) != 1)
    return Fail("cannot load the CA bundle");
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  const int fd = Connect(std::atoi(argv[2]));
  if (fd < 0) return Fail("cannot connect");
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, fd);
  SSL_set_tlsext_host_name(ssl, kHost);
  SSL_set1_host(ssl, kHost);
  if (SSL_connect(ssl) != 1) return Fail("TLS handshake failed");

  if (!WriteAll(ssl, head.data(), head.size())) return Fail("write failed");
  std::vector<char> piece(kPieceSize);
  for (;;) {
    const ssize_t n = read(file, piece.data(), piece.size());
    if (n < 0) return Fail("read failed");
    if (n == 0) break;
    if (!WriteAll(ssl, piece.data(), static_cast<size_t>(n))) return Fail("write failed");
  }
  if (!WriteAll(ssl, tail.data(), tail.size())) return Fail("write failed");

  std::string answer;
  char buffer[4096];
  for (;;) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  SSL_free(ssl);
  close(fd);
  SSL_CTX_free(context);
  close(file);
  if (answer.rfind("HTTP/1.1 200", 0) != 0) return Fail("the sink did not answer 200");
  return 0;
}
