// http_server.h - a small HTTP/1.1 server on loopback (plain or TLS) that records the exact
// request bytes, answers through a handler and injects faults; the base of the sandbox.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace onlineupload::sandbox {

class BodyFile;
class FaultTable;
class RequestLog;

struct HeaderField {
  std::string name;
  std::string value;
};

struct Request {
  bool secure = false;
  std::string method;
  std::string target;                // as sent on the request line
  std::string path;                  // target up to "?"
  std::string query;                 // behind "?", without it; not decoded
  std::string version;               // "HTTP/1.1"
  std::vector<HeaderField> headers;  // in order, values as sent
  std::string body;  // the body; only its start when longer than the body limit or in bodyFile
  // The whole body (up to the body limit) when it was too long to keep in memory; never in the
  // recorded copies.
  std::shared_ptr<const BodyFile> bodyFile;
  uint64_t bodyLength = 0;    // bytes of body received
  bool bodyComplete = false;  // the whole announced body arrived
  std::string raw;            // exact bytes received: head and body (the body capped like body)

  // First header with that name (case-insensitive), or null.
  const std::string* Find(std::string_view name) const;
  // Host header without its port, lower case.
  std::string Host() const;
};

struct Response {
  int status = 200;
  std::string reason;  // empty: the standard phrase
  std::vector<HeaderField> headers;
  std::string body;  // sent with Content-Length
};

// What the server does instead of (or on top of) answering normally.
struct Fault {
  enum class Kind {
    kStatus,          // answer `status` with `body` instead of calling the handler
    kGarbageBody,     // call the handler, replace its body by `body` (or random bytes)
    kTruncatedBody,   // announce the handler's body but send only `bytes` of it, then close
    kDropAfterBytes,  // close the connection after `bytes` bytes of request body
    kStall,           // after `bytes` bytes of request body stop reading and never answer
    kDelay,           // wait `milliseconds` before answering
    kThrottle,        // read the request body at no more than `bytes` bytes per second
    kSlowAnswer,      // send the answer (head and body) `bytes` at a time, `milliseconds` apart
    // After `bytes` bytes of request body close the connection without an answer, as a network
    // cut does; the handler still gets the bytes that arrived (bodyComplete false), so an
    // upload session keeps them, and its answer is dropped.
    kCutAfterBytes,
  };
  Kind kind = Kind::kStatus;
  int status = 500;
  std::string body;
  std::vector<HeaderField> headers;  // kStatus: sent with the status
  uint64_t bytes = 0;
  uint32_t milliseconds = 0;
};

// A throw-away CA and server certificates it signs (OpenSSL), written as PEM files.
class TestCertificates {
 public:
  // A new CA and one server certificate covering `hosts` (DNS names; "127.0.0.1" and
  // "localhost" are always added), written into directory.
  static std::unique_ptr<TestCertificates> Generate(
      const std::string& directory, const std::vector<std::string>& hosts,
      const std::string& caName = "onlineupload sandbox CA");
  // The same with the server certificate valid from now + notBeforeSeconds to now +
  // notAfterSeconds (negative: in the past), e.g. to serve an expired certificate.
  static std::unique_ptr<TestCertificates> GenerateWithValidity(
      const std::string& directory, const std::vector<std::string>& hosts,
      const std::string& caName, long notBeforeSeconds, long notAfterSeconds);
  const std::string& CaFile() const;           // PEM of the CA, for ONLINEUPLOAD_CA_BUNDLE
  const std::string& CertificateFile() const;  // server certificate PEM
  const std::string& KeyFile() const;          // server key PEM
  ~TestCertificates();

 private:
  TestCertificates();
  struct Impl;
  std::unique_ptr<Impl> impl;
};

class HttpServer {
 public:
  using Handler = std::function<Response(const Request&)>;

  struct Options {
    bool tls = false;
    uint16_t port = 0;            // 0: an ephemeral port
    std::string certificateFile;  // for tls
    std::string keyFile;
    uint64_t bodyLimit = 64u << 20;  // bytes of body kept in Request::body and ::raw
    // Where a body longer than memoryBodyLimit goes whole (up to bodyLimit) instead of into
    // memory, Request::body keeping only its start; empty: every body stays in memory.
    std::string spoolDirectory;
    uint64_t memoryBodyLimit = 1u << 20;
    // Bytes of body kept in Request::raw and in the recorded copies (Requests()), when fewer
    // than bodyLimit: lets a handler see a whole large upload without the log holding it twice.
    uint64_t recordBodyLimit = UINT64_MAX;
    // Shared between servers (e.g. the plain and the TLS side of one sandbox) so that one
    // fault or one log covers both; null: the server's own.
    std::shared_ptr<FaultTable> faults;
    std::shared_ptr<RequestLog> log;
    // Connections served at once (0: no cap); a further one waits in the listener's queue until
    // one of them ends.
    unsigned maxConnections = 256;
    // A connection whose peer sends nothing, or takes nothing of an answer, for this long is
    // closed (0: never). A fault that makes the server wait is not the peer's silence.
    uint32_t idleTimeoutMs = 60000;
    // Starts the thread that serves one connection, throwing std::system_error when none can be
    // had as std::thread does; empty: std::thread. The connection is then closed unanswered and
    // the server goes on.
    std::function<std::thread(std::function<void()>)> startThread;
  };

  explicit HttpServer(Options options);
  ~HttpServer();  // stops
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  bool Start();  // binds 127.0.0.1 and serves on background threads
  void Stop();   // closes the listener and every connection, joins the threads
  uint16_t Port() const;

  void SetHandler(Handler handler);  // default: 404
  // Told of every finished request with the status answered (0: none, e.g. a dropped or
  // stalled connection); runs on the connection's thread.
  using Reporter = std::function<void(const Request&, int status)>;
  void SetReporter(Reporter reporter);
  // Faults apply to requests whose path equals pathPrefix or starts with it ("" = all); each
  // fault is used `count` times (0 = until cleared), oldest first.
  void InjectFault(const std::string& pathPrefix, Fault fault, unsigned count = 1);
  // The same, only for requests whose Host (without port, case-insensitive) is host.
  void InjectHostFault(const std::string& host, const std::string& pathPrefix, Fault fault,
                       unsigned count = 1);
  void ClearFaults();

  std::vector<Request> Requests() const;  // recorded so far, in arrival order
  void ClearRequests();
  // Waits up to timeoutMs for at least n recorded requests.
  bool WaitForRequests(size_t n, uint32_t timeoutMs) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace onlineupload::sandbox
