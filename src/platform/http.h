// http.h - the platform's HTTP client: a session, a connection and a request on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace onlineupload::platform {

// Transport events in the order they happen. For the first four the info pointer is a
// zero-terminated narrow text (host name, resolved address); for kRequestSent and
// kResponseReceived it points to a 32-bit byte count; otherwise it is null.
enum HttpEvent : uint32_t {
  kEventResolvingName = 10,
  kEventNameResolved = 11,
  kEventConnectingToServer = 20,
  kEventConnectedToServer = 21,
  kEventSendingRequest = 30,
  kEventRequestSent = 31,
  kEventReceivingResponse = 40,
  kEventResponseReceived = 41,
  kEventClosingConnection = 50,
  kEventConnectionClosed = 51,
};

// Called on the thread that drives the request.
using HttpStatusCallback = std::function<void(uint32_t event, const void* info)>;

class HttpRequest;

// Lets any thread give up the exchanges that carry it: a call blocked in one of them returns
// within 100 ms failing with error 12017, and every later call on them fails the same way.
class HttpCancellation {
 public:
  using Subscription = uint64_t;

  void Cancel();
  bool Cancelled() const;

  // For backends: wake runs once, on the cancelling thread, when Cancel is called (at once when
  // it already was). After Unsubscribe returns, wake neither runs nor is running.
  Subscription Subscribe(std::function<void()> wake);
  void Unsubscribe(Subscription subscription);

 private:
  // Read without the lock: a wake may block while another thread, the one it is meant to free,
  // asks whether it was given up.
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  Subscription nextSubscription = 1;
  std::vector<std::pair<Subscription, std::function<void()>>> wakes;
};

// Supplies body bytes on demand: fills up to length bytes at buffer and reports how many in
// filled (0: it has no more). False, with the last error set, when it cannot.
using HttpBodySource = std::function<bool(void* buffer, uint32_t length, uint32_t& filled)>;

// Where requests go. Creating one makes no network traffic.
class HttpConnection {
 public:
  HttpConnection(std::string host, uint16_t port, bool secure, std::string agent,
                 uint32_t connectTimeoutMs, HttpStatusCallback callback,
                 std::shared_ptr<HttpCancellation> cancellation = nullptr);

  // verb and target (path and query, sent as given) must be free of control characters and
  // spaces; otherwise null with error 87.
  std::unique_ptr<HttpRequest> OpenRequest(std::string_view verb, std::string_view target);

 private:
  std::string host;
  uint16_t port;
  bool secure;
  std::string agent;
  uint32_t connectTimeoutMs;
  HttpStatusCallback callback;
  std::shared_ptr<HttpCancellation> cancellation;
};

// One session: the user agent, the status callback and the connect time-out.
class HttpSession {
 public:
  explicit HttpSession(std::string agent);
  void SetStatusCallback(HttpStatusCallback callback);
  void SetConnectTimeout(uint32_t milliseconds);  // default 60000
  // Every request of the session's connections gives up when cancellation is cancelled.
  void SetCancellation(std::shared_ptr<HttpCancellation> cancellation);

  // A connection to host:port, over TLS when secure. Null with error 12005 when the host
  // name is empty or not a valid name.
  std::unique_ptr<HttpConnection> Connect(std::string_view host, uint16_t port, bool secure);

 private:
  std::string agent;
  uint32_t connectTimeoutMs = 60000;
  HttpStatusCallback callback;
  std::shared_ptr<HttpCancellation> cancellation;
};

// One HTTP/1.1 exchange. Every failing call leaves the last error (errors.h). TLS peers are
// always verified. ONLINEUPLOAD_CONNECT_TO, ONLINEUPLOAD_CA_BUNDLE and
// ONLINEUPLOAD_STALL_TIMEOUT_MS (default 60000: a send or receive without progress for that
// long fails with error 12002) are read when the request starts.
class HttpRequest {
 public:
  virtual ~HttpRequest() = default;  // closes the exchange and its connection

  // One header line "Name: value" without line end; error 87 when it holds CR, LF or another
  // control character, or has no colon.
  virtual bool AddHeader(std::string_view line) = 0;

  // Sends the request with extra header lines (each ended by "\n" or "\r\n"; checked like
  // AddHeader) and a whole body, and returns once the response headers are in.
  virtual bool Send(std::string_view headers, std::string_view body) = 0;

  // Starts a request whose body of bodyLength bytes follows through Write.
  virtual bool BeginSend(uint32_t bodyLength) = 0;
  // Blocks until the bytes are handed to the connection.
  virtual bool Write(const void* data, uint32_t length, uint32_t& written) = 0;
  // Sends up to length body bytes that source supplies, asked for a piece at a time straight
  // into the transport's own send buffer; blocks until they are handed to the connection, like
  // Write. written is less than length only when source ran dry. A failing source fails the
  // request with the source's error.
  virtual bool WriteFrom(const HttpBodySource& source, uint32_t length, uint32_t& written) = 0;
  // Finishes the body and returns once the response headers are in.
  virtual bool End() = 0;

  // Status code of the response; error 12150 before a response exists.
  virtual bool QueryStatusCode(uint32_t& code) = 0;
  // The value of the response's first header of that name (case-insensitive), without the
  // blanks around it; error 12150 when the response has none or does not exist yet.
  virtual bool QueryHeader(std::string_view name, std::string& value) = 0;
  // Bytes that Read can deliver without waiting, waiting for at least one when none is
  // buffered; 0 at the end of the body.
  virtual bool QueryDataAvailable(uint32_t& bytes) = 0;
  // Reads up to length bytes of the response body; 0 bytes at its end.
  virtual bool Read(void* buffer, uint32_t length, uint32_t& bytesRead) = 0;
};

}  // namespace onlineupload::platform
