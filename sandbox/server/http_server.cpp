// http_server.cpp - a small HTTP/1.1 server on loopback (plain or TLS) that records the exact
// request bytes, answers through a handler and injects faults; the base of the sandbox.
#include "sandbox/server/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "sandbox/server/body_file.h"
#include "sandbox/server/connection_session.h"
#include "sandbox/server/connection_slots.h"
#include "sandbox/server/fault_table.h"
#include "sandbox/server/request_log.h"
#include "sandbox/server/socket_stream.h"
#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

// Runs a loopback server with one accept thread and one thread per connection, each driving a
// ConnectionSession. Impl is the host those sessions call back: it supplies limits and faults,
// logs requests and runs the handler. Separate mutexes guard the connection list, the handler with
// the reporter, and the stop flag. Start and Stop are a pair, and the flag with its condition
// variable wakes sleeping sessions, so that Stop can join every thread before it frees the TLS
// context.
Response NotFound(const Request&) {
  Response response;
  response.status = 404;
  response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
  response.body = "Not Found\n";
  return response;
}

// A peer that goes away while we write must not kill the process.
void IgnoreBrokenPipes() {
  // Replaces only the default action, so a SIGPIPE handler the process has installed stays in
  // force.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    std::signal(SIGPIPE, SIG_IGN);
  }
}

SSL_CTX* MakeTlsContext(const HttpServer::Options& options) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) return nullptr;
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  // A peer that closes the connection without a TLS close_notify then counts as a normal end of
  // data, not as an error.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_mode(context, SSL_MODE_AUTO_RETRY);
  if (SSL_CTX_use_certificate_chain_file(context, options.certificateFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(context) != 1) {
    // OpenSSL keeps errors in a queue per thread; left there, they could be mistaken for the
    // result of a later call.
    ERR_clear_error();
    SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

int OpenListener(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Lets a restarted server bind the same port while old connections still linger in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 128) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// With port 0 in the options the kernel picks a free one, so the real number has to be read back
// from the socket.
uint16_t BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace

// Returns the first match when a header is repeated. The pointer leads into headers and is valid
// only as long as they are unchanged.
const std::string* Request::Find(std::string_view name) const {
  for (const HeaderField& field : headers) {
    if (EqualsIgnoringCase(field.name, name)) return &field.value;
  }
  return nullptr;
}

// Strips the port and lowers the case: "Example.com:8080" gives "example.com" and "[::1]:8080"
// gives "::1". The brackets need their own branch because an IPv6 address contains colons itself.
std::string Request::Host() const {
  const std::string* host = Find("Host");
  if (host == nullptr) return "";
  std::string_view text = *host;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    return ToLowerAscii(text.substr(1, close == std::string_view::npos ? text.npos : close - 1));
  }
  return ToLowerAscii(text.substr(0, text.find(':')));
}

struct HttpServer::Impl : SessionHost {
  explicit Impl(Options given)
      : options(std::move(given)), slots(options.maxConnections, options.startThread) {
    if (!options.faults) options.faults = std::make_shared<FaultTable>();
    if (!options.log) options.log = std::make_shared<RequestLog>();
  }

  uint64_t BodyLimit() const override { return options.bodyLimit; }
  uint64_t RawBodyLimit() const override {
    return std::min(options.bodyLimit, options.recordBodyLimit);
  }
  uint64_t MemoryBodyLimit() const override {
    // Without a spool directory the limit is out of reach, so the session does not ask for a file
    // and the null from NewBodyFile is not taken for a storage failure.
    return options.spoolDirectory.empty() ? UINT64_MAX : options.memoryBodyLimit;
  }
  std::shared_ptr<BodyFile> NewBodyFile() override {
    return options.spoolDirectory.empty() ? nullptr : BodyFile::Create(options.spoolDirectory);
  }
  std::optional<Fault> TakeFault(const Request& request) override {
    return options.faults->Take(request.Host(), request.path);
  }
  void Record(const Request& request) override;
  Response Handle(const Request& request) override;
  void Report(const Request& request, int status) override;
  bool SleepUnlessStopped(std::optional<uint32_t> milliseconds) override;

  void AcceptLoop();
  bool Stopping();
  bool ClientWaiting() const;  // a connection waits in the listener's queue

  Options options;
  SSL_CTX* tls = nullptr;
  int listener = -1;
  uint16_t port = 0;
  std::thread acceptThread;

  ConnectionSlots slots;

  std::mutex handlerMutex;
  Handler handler = NotFound;
  Reporter reporter;

  std::mutex stopMutex;
  std::condition_variable stopSignal;
  bool stopping = false;
};

void HttpServer::Impl::Record(const Request& request) {
  // The copy keeps the start of a body in a file, not the file: that goes with the request.
  if (request.body.size() <= options.recordBodyLimit && !request.bodyFile) {
    options.log->Add(request);
    return;
  }
  // Copied field by field so that a large body is not duplicated just to be cut. bodyLength keeps
  // the real size, and raw was already limited while it was read.
  Request copy;
  copy.secure = request.secure;
  copy.method = request.method;
  copy.target = request.target;
  copy.path = request.path;
  copy.query = request.query;
  copy.version = request.version;
  copy.headers = request.headers;
  copy.body = request.body.substr(0, options.recordBodyLimit);
  copy.bodyLength = request.bodyLength;
  copy.bodyComplete = request.bodyComplete;
  copy.raw = request.raw;
  options.log->Add(copy);
}

Response HttpServer::Impl::Handle(const Request& request) {
  Handler current;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    // Called on a copy, outside the lock: a slow handler does not hold up other connections, and a
    // handler may call SetHandler without deadlock.
    current = handler;
  }
  try {
    return current(request);
  } catch (const std::exception& error) {
    Response response;
    response.status = 500;
    response.body = std::string("handler failed: ") + error.what() + "\n";
    return response;
  }
}

void HttpServer::Impl::Report(const Request& request, int status) {
  Reporter current;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    current = reporter;
  }
  if (current) current(request, status);
}

bool HttpServer::Impl::SleepUnlessStopped(std::optional<uint32_t> milliseconds) {
  // The flag is checked under the lock before waiting, so a call made after Stop has begun returns
  // false at once.
  std::unique_lock<std::mutex> lock(stopMutex);
  if (!milliseconds) {
    stopSignal.wait(lock, [&] { return stopping; });
  } else {
    stopSignal.wait_for(lock, std::chrono::milliseconds(*milliseconds), [&] { return stopping; });
  }
  return !stopping;
}

bool HttpServer::Impl::Stopping() {
  std::lock_guard<std::mutex> lock(stopMutex);
  return stopping;
}

bool HttpServer::Impl::ClientWaiting() const {
  pollfd entry{listener, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

void HttpServer::Impl::AcceptLoop() {
  while (slots.WaitForRoom([this] { return Stopping(); }, [this] { return ClientWaiting(); })) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (Stopping()) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        std::this_thread::sleep_for(std::chrono::milliseconds(errno == EINTR ? 0 : 10));
        continue;
      }
      return;
    }
    auto stream = std::make_unique<SocketStream>(fd, tls);
    stream->SetIdleTimeout(options.idleTimeoutMs);
    const bool served = slots.Add(std::move(stream), [this](SocketStream& stream, IdleSince& idle) {
      ConnectionSession(stream, tls != nullptr, *this, &idle).Run();
    });
    // Closed unanswered for want of a thread: a moment passes before the next one is taken.
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

HttpServer::HttpServer(Options options) : impl(std::make_unique<Impl>(std::move(options))) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start() {
  if (impl->listener >= 0) return false;
  IgnoreBrokenPipes();
  if (impl->options.tls) {
    // Loaded before the port is opened, so an unusable certificate or key leaves no listener
    // behind.
    impl->tls = MakeTlsContext(impl->options);
    if (impl->tls == nullptr) return false;
  }
  impl->listener = OpenListener(impl->options.port);
  if (impl->listener < 0) {
    SSL_CTX_free(impl->tls);
    impl->tls = nullptr;
    return false;
  }
  impl->port = BoundPort(impl->listener);
  {
    std::lock_guard<std::mutex> lock(impl->stopMutex);
    // Has to be cleared before the accept thread starts, or a server started again after Stop
    // would quit its loop at once.
    impl->stopping = false;
  }
  impl->acceptThread = std::thread([this] { impl->AcceptLoop(); });
  return true;
}

void HttpServer::Stop() {
  if (impl->listener < 0) return;
  {
    std::lock_guard<std::mutex> lock(impl->stopMutex);
    impl->stopping = true;
  }
  impl->stopSignal.notify_all();
  impl->slots.Wake();
  ::shutdown(impl->listener, SHUT_RDWR);
  impl->acceptThread.join();
  ::close(impl->listener);
  impl->listener = -1;

  impl->slots.EndAll();
  SSL_CTX_free(impl->tls);
  impl->tls = nullptr;
}

uint16_t HttpServer::Port() const { return impl->port; }

void HttpServer::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(impl->handlerMutex);
  // An empty handler is replaced, so Handle has something to call at all times.
  impl->handler = handler ? std::move(handler) : Handler(NotFound);
}

void HttpServer::SetReporter(Reporter reporter) {
  std::lock_guard<std::mutex> lock(impl->handlerMutex);
  impl->reporter = std::move(reporter);
}

void HttpServer::InjectFault(const std::string& pathPrefix, Fault fault, unsigned count) {
  // The empty scope matches requests for any host.
  impl->options.faults->Add("", pathPrefix, std::move(fault), count);
}

void HttpServer::InjectHostFault(const std::string& host, const std::string& pathPrefix,
                                 Fault fault, unsigned count) {
  // Lowered because Request::Host returns lower case and FaultTable compares scopes exactly.
  impl->options.faults->Add(ToLowerAscii(host), pathPrefix, std::move(fault), count);
}

void HttpServer::ClearFaults() { impl->options.faults->Clear(); }

std::vector<Request> HttpServer::Requests() const { return impl->options.log->All(); }

void HttpServer::ClearRequests() { impl->options.log->Clear(); }

bool HttpServer::WaitForRequests(size_t n, uint32_t timeoutMs) const {
  return impl->options.log->WaitFor(n, timeoutMs);
}

}  // namespace onlineupload::sandbox
