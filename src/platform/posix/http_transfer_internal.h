// http_transfer_internal.h - one libcurl transfer driven on the calling thread: the body pushed in
// as the caller writes it, the answer pulled out as the caller reads it, memory bounded.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/posix/http_transfer_setup_internal.h"
#include "platform/posix/socket_counters_internal.h"

namespace onlineupload::platform {

class CurlTransfer {
 public:
  // Receives the connection events (resolved, connecting, connected) with their address text.
  using EventSink = std::function<void(uint32_t event, const char* text)>;

  // Response bytes held before the receive side pauses until the caller reads.
  static constexpr size_t kReceiveBufferLimit = 64 * 1024;

  explicit CurlTransfer(EventSink sink);
  ~CurlTransfer();  // aborts the transfer and closes its connection
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Prepares the transfer; nothing goes out before the first Drive. False with the last error.
  // A cancellation (may be null) fails the transfer with error 12017 as soon as it is cancelled,
  // waking a drive that waits.
  bool Start(const TransferSetup& setup, std::shared_ptr<HttpCancellation> cancellation);

  // Runs the transfer on this thread until done() holds or the transfer has ended. Fails the
  // transfer with a time-out when, once the TCP connection stands (TLS handshake included),
  // neither sending nor receiving progresses for the stall time.
  void DriveUntil(const std::function<bool()>& done);

  // Makes length bytes at data the next body bytes, and lets the send side go on. The bytes must
  // stay valid until PendingBodyBytes() is 0 or WithdrawBody() is called.
  void OfferBody(const char* data, size_t length);
  void WithdrawBody();
  size_t PendingBodyBytes() const { return pendingLength; }
  // Makes up to length bytes that source supplies the next body bytes; libcurl's read callback
  // has source fill its own buffer. source must stay valid until WithdrawSource().
  void OfferSource(const HttpBodySource& source, uint64_t length);
  // Bytes source supplied since OfferSource; returns them and forgets the source.
  uint64_t WithdrawSource();
  // The offered bytes are all taken, source ran dry, or it failed.
  bool SourceDone() const { return bodySource == nullptr || sourceLeft == 0 || sourceFailed; }
  bool SourceFailed() const { return sourceFailed; }
  uint32_t SourceError() const { return sourceError; }
  // libcurl asked for body bytes and none were pending.
  bool WaitingForBody() const { return sendPaused; }

  bool Connected() const { return connected; }
  // The headers of the final (non-1xx) response are in.
  bool HeadersComplete() const { return headersComplete; }
  uint32_t StatusCode() const { return statusCode; }
  // The header lines of the final response, without line ends, once HeadersComplete.
  const std::vector<std::string>& HeaderLines() const { return headerLines; }
  // Bytes of request line and headers sent so far.
  uint32_t RequestHeaderBytes() const;

  size_t BufferedBytes() const { return received.size() - readOffset; }
  // Moves up to length buffered response bytes to out.
  size_t TakeBuffered(char* out, size_t length);
  // Lets a receive side that paused on a full buffer go on.
  void ResumeReceiving();

  bool Ended() const { return ended; }
  bool Failed() const { return error != 0; }
  uint32_t Error() const { return error; }

 private:
  static size_t ReadBody(char* buffer, size_t size, size_t count, void* context);
  static size_t WriteBody(char* data, size_t size, size_t count, void* context);
  static size_t WriteHeader(char* data, size_t size, size_t count, void* context);
  static curl_socket_t OpenSocket(void* context, curlsocktype purpose, curl_sockaddr* address);
  static int CloseSocket(void* context, curl_socket_t socketFd);
  static int OnConnected(void* context, char* primaryIp, char* localIp, int primaryPort,
                         int localPort);

  size_t ReadFromSource(char* buffer, size_t capacity);
  void NoteHeaderLine(const char* data, size_t length);
  void ApplyPauseState();
  void PerformOnce();
  void CollectResult();
  void DeliverEvents();
  void Fail(uint32_t failure);
  uint64_t ProgressCount();
  // The TCP connection to the server (or its proxy) stands.
  bool ReachedServer();

  bool GivenUp() const { return cancellation && cancellation->Cancelled(); }

  EventSink sink;
  std::shared_ptr<HttpCancellation> cancellation;
  HttpCancellation::Subscription wakeSubscription = 0;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  TransferLists lists;
  uint32_t stallTimeoutMs = 0;

  const char* pendingData = nullptr;
  size_t pendingLength = 0;
  uint64_t bodyLength = 0;
  uint64_t bodyTaken = 0;
  bool sendPaused = false;
  const HttpBodySource* bodySource = nullptr;
  uint64_t sourceLeft = 0;
  uint64_t sourceTaken = 0;
  bool sourceFailed = false;
  uint32_t sourceError = 0;

  std::vector<char> received;
  size_t readOffset = 0;
  uint64_t bytesReceived = 0;
  SocketTraffic socketTraffic;  // the most the connection has counted
  bool receivePaused = false;

  uint32_t currentStatus = 0;
  uint32_t statusCode = 0;
  bool headersComplete = false;
  std::vector<std::string> headerLines;  // of the response being received

  std::vector<curl_socket_t> openSockets;
  bool nameResolvedReported = false;
  bool connected = false;
  bool reachedServer = false;
  std::vector<std::pair<uint32_t, std::string>> queuedEvents;

  bool ended = false;
  uint32_t error = 0;
};

}  // namespace onlineupload::platform
