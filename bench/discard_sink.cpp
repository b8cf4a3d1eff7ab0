// discard_sink.cpp - onlineupload-bench-sink: the benchmark's peer. An in-process sandbox serves
// the sign-ins; HTTPS listeners stand in for Facebook's Graph video host and plain ones for
// Vimeo's upload host (each at full speed and throttled): they read every request body to its
// end, throw it away and answer as the service does.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/sandbox.h"

namespace {

constexpr const char* kVideoHost = "graph-video.facebook.com";
constexpr const char* kVimeoUploadHost = "upload.vimeo.com";
constexpr size_t kReadSize = 256 * 1024;

struct ListenerSettings {
  SSL_CTX* tls = nullptr;
  uint64_t bytesPerSecond = 0;  // 0: as fast as the peer sends
};

int OpenListener(uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 128) != 0) {
    close(fd);
    return -1;
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// The value of a header in head (case-insensitive name), or empty.
std::string HeaderValue(const std::string& head, const char* name) {
  const size_t nameLength = std::strlen(name);
  size_t line = head.find("\r\n");
  while (line != std::string::npos && line + 2 < head.size()) {
    const size_t start = line + 2;
    if (head.size() - start > nameLength &&
        strncasecmp(head.c_str() + start, name, nameLength) == 0 &&
        head[start + nameLength] == ':') {
      size_t value = start + nameLength + 1;
      while (value < head.size() && head[value] == ' ') ++value;
      return head.substr(value, head.find("\r\n", value) - value);
    }
    line = head.find("\r\n", start);
  }
  return {};
}

// Keeps reading at no more than bytesPerSecond by sleeping once ahead of schedule.
class Throttle {
 public:
  explicit Throttle(uint64_t bytesPerSecond) : rate(bytesPerSecond) {}
  void Account(size_t bytes) {
    if (rate == 0) return;
    received += bytes;
    const auto due = start + std::chrono::microseconds(received * 1000000 / rate);
    std::this_thread::sleep_until(due);
  }

 private:
  uint64_t rate;
  uint64_t received = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

std::atomic<uint64_t> nextVideoId{100000000000000};

// The bytes of one connection, over TLS when it has an SSL object, in the clear otherwise.
class Connection {
 public:
  Connection(int fd, SSL_CTX* tls) : fd(fd), ssl(tls ? SSL_new(tls) : nullptr) {
    if (ssl) SSL_set_fd(ssl, fd);
  }
  ~Connection() {
    if (ssl) SSL_free(ssl);
    close(fd);
  }
  bool Accept() { return !ssl || SSL_accept(ssl) == 1; }
  int Read(char* buffer, size_t length) {
    return ssl ? SSL_read(ssl, buffer, static_cast<int>(length))
               : static_cast<int>(recv(fd, buffer, length, 0));
  }
  bool Write(const std::string& bytes) {
    return ssl ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0
               : send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                     static_cast<ssize_t>(bytes.size());
  }
  void Finish() {
    if (ssl) SSL_shutdown(ssl);
  }

 private:
  int fd;
  SSL* ssl;
};

// The service's answer to an upload: Vimeo's upload host speaks rsp XML, Facebook JSON.
std::string UploadAnswer(const std::string& head, uint64_t length) {
  std::string type = "text/javascript; charset=UTF-8";
  std::string body = "{\"id\":\"" + std::to_string(nextVideoId++) + "\"}";
  if (HeaderValue(head, "Host").rfind(kVimeoUploadHost, 0) == 0) {
    const size_t ticket = head.find("ticket_id=");
    const std::string id =
        ticket == std::string::npos
            ? ""
            : head.substr(ticket + 10, head.find_first_of(" &", ticket) - ticket - 10);
    type = "text/xml; charset=utf-8";
    body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rsp stat=\"ok\"><ticket id=\"" + id +
           "\" chunk_id=\"0\" size=\"" + std::to_string(length) + "\"/></rsp>";
  }
  return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}

// One connection: one request, its body discarded, the service's answer, close.
void Serve(int fd, ListenerSettings settings) {
  Connection connection(fd, settings.tls);
  std::vector<char> buffer(kReadSize);
  std::string head;
  if (!connection.Accept()) return;
  size_t headEnd = std::string::npos;
  while (headEnd == std::string::npos && head.size() < 65536) {
    const int n = connection.Read(buffer.data(), 16384);
    if (n <= 0) return;
    head.append(buffer.data(), static_cast<size_t>(n));
    headEnd = head.find("\r\n\r\n");
  }
  if (headEnd == std::string::npos) return;
  const uint64_t length = std::strtoull(HeaderValue(head, "Content-Length").c_str(), nullptr, 10);
  uint64_t received = head.size() - headEnd - 4;
  head.resize(headEnd);
  Throttle throttle(settings.bytesPerSecond);
  throttle.Account(received);
  while (received < length) {
    // A throttled reader takes small bites, so the sender feels the pace at once.
    const size_t want = settings.bytesPerSecond ? 16384 : kReadSize;
    const int n = connection.Read(buffer.data(), std::min<uint64_t>(want, length - received));
    if (n <= 0) return;
    received += static_cast<uint64_t>(n);
    throttle.Account(static_cast<size_t>(n));
  }
  if (connection.Write(UploadAnswer(head, length))) connection.Finish();
}

void AcceptLoop(int listener, ListenerSettings settings) {
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::thread(Serve, fd, settings).detach();
  }
}

SSL_CTX* ServerContext(const std::string& certificateFile, const std::string& keyFile) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context || SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    ERR_print_errors_fp(stderr);
    return nullptr;
  }
  return context;
}

// The sandbox's connect-to setting with Facebook's video host sent to tlsPort and Vimeo's upload
// host to plainPort instead.
std::string WithUploadHostsAt(const std::string& setting, uint16_t tlsPort, uint16_t plainPort) {
  std::string result;
  size_t begin = 0;
  while (begin < setting.size()) {
    size_t end = setting.find(',', begin);
    if (end == std::string::npos) end = setting.size();
    const std::string entry = setting.substr(begin, end - begin);
    if (entry.rfind(std::string(kVideoHost) + ":", 0) != 0 &&
        entry.rfind(std::string(kVimeoUploadHost) + ":", 0) != 0)
      result += entry + ",";
    begin = end + 1;
  }
  return result + kVideoHost + ":443:127.0.0.1:" + std::to_string(tlsPort) + "," +
         kVimeoUploadHost + ":80:127.0.0.1:" + std::to_string(plainPort);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t throttledRate = 10ull << 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--throttle")
      throttledRate = std::strtoull(argv[i + 1], nullptr, 10);
  }
  signal(SIGPIPE, SIG_IGN);
  // Blocked before any thread starts, so that only the sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  onlineupload::sandbox::Sandbox sandbox;
  if (!sandbox.Start()) {
    std::cerr << "onlineupload-bench-sink: the sandbox did not start\n";
    return 1;
  }
  // The sandbox's server certificate lies beside its CA and covers every emulated host.
  std::string stem = sandbox.CaBundlePath();
  stem.resize(stem.size() - std::strlen("-ca.pem"));
  SSL_CTX* tls = ServerContext(stem + "-server.pem", stem + "-server-key.pem");
  if (!tls) return 1;

  uint16_t fastPort = 0;
  uint16_t slowPort = 0;
  uint16_t plainPort = 0;
  uint16_t slowPlainPort = 0;
  const int fast = OpenListener(fastPort);
  const int slow = OpenListener(slowPort);
  const int plain = OpenListener(plainPort);
  const int slowPlain = OpenListener(slowPlainPort);
  if (fast < 0 || slow < 0 || plain < 0 || slowPlain < 0) {
    std::perror("onlineupload-bench-sink: listen");
    return 1;
  }
  std::thread(AcceptLoop, fast, ListenerSettings{tls, 0}).detach();
  std::thread(AcceptLoop, slow, ListenerSettings{tls, throttledRate}).detach();
  std::thread(AcceptLoop, plain, ListenerSettings{nullptr, 0}).detach();
  std::thread(AcceptLoop, slowPlain, ListenerSettings{nullptr, throttledRate}).detach();

  const std::string setting = sandbox.ConnectToSetting();
  std::cout << "ONLINEUPLOAD_CONNECT_TO=" << WithUploadHostsAt(setting, fastPort, plainPort)
            << "\nTHROTTLED_CONNECT_TO=" << WithUploadHostsAt(setting, slowPort, slowPlainPort)
            << "\nONLINEUPLOAD_CA_BUNDLE=" << sandbox.CaBundlePath() << "\nSINK_PORT=" << fastPort
            << "\nTHROTTLED_PORT=" << slowPort << "\nPLAIN_PORT=" << plainPort << "\nREADY"
            << std::endl;

  int received = 0;
  sigwait(&stop, &received);
  sandbox.Stop();
  return 0;
}
