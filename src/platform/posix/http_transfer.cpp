// http_transfer.cpp - drives one libcurl easy handle through its own multi handle on the calling
// thread, pausing the send side until the caller writes and the receive side until it reads.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/errors.h"
#include "platform/http.h"
#include "platform/posix/http_errors_internal.h"
#include "platform/posix/http_transfer_internal.h"
#include "platform/posix/socket_counters_internal.h"

namespace onlineupload::platform {
namespace {

// Longest single wait in the drive loop; libcurl's own timers shorten it.
constexpr int kMaxWaitMs = 1000;

void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return text;
}

// The status code of a status line "HTTP/x.y NNN reason"; 0 when it has none.
uint32_t StatusOfLine(const char* data, size_t length) {
  const char* space = static_cast<const char*>(std::memchr(data, ' ', length));
  if (!space) return 0;
  size_t at = static_cast<size_t>(space - data) + 1;
  uint32_t code = 0;
  for (size_t digits = 0; digits < 3; ++digits, ++at) {
    if (at >= length || data[at] < '0' || data[at] > '9') return 0;
    code = code * 10 + static_cast<uint32_t>(data[at] - '0');
  }
  return code;
}

bool IsBlankLine(const char* data, size_t length) {
  return (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
}

}  // namespace

CurlTransfer::CurlTransfer(EventSink eventSink) : sink(std::move(eventSink)) {}

CurlTransfer::~CurlTransfer() {
  if (wakeSubscription != 0) cancellation->Unsubscribe(wakeSubscription);
  if (multi && easy) curl_multi_remove_handle(multi, easy);
  if (easy) curl_easy_cleanup(easy);
  if (multi) curl_multi_cleanup(multi);
}

bool CurlTransfer::Start(const TransferSetup& setup,
                         std::shared_ptr<HttpCancellation> transferCancellation) {
  InitializeCurlOnce();
  multi = curl_multi_init();
  easy = curl_easy_init();
  if (!multi || !easy) {
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }
  bodyLength = setup.hasBody ? setup.bodyLength : 0;
  stallTimeoutMs = setup.environment.stallTimeoutMs;
  TransferCallbacks callbacks;
  callbacks.context = this;
  callbacks.readBody = &CurlTransfer::ReadBody;
  callbacks.writeBody = &CurlTransfer::WriteBody;
  callbacks.writeHeader = &CurlTransfer::WriteHeader;
  callbacks.openSocket = &CurlTransfer::OpenSocket;
  callbacks.closeSocket = &CurlTransfer::CloseSocket;
  callbacks.connected = &CurlTransfer::OnConnected;
  CURLcode configured = ConfigureTransfer(easy, setup, callbacks, lists);
  if (configured != CURLE_OK) {
    SetLastError(ErrorFromCurl(configured, 0));
    return false;
  }
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    SetLastError(kErrorInternetInternal);
    return false;
  }
  cancellation = std::move(transferCancellation);
  if (cancellation) {
    CURLM* wakeable = multi;
    wakeSubscription = cancellation->Subscribe([wakeable] { curl_multi_wakeup(wakeable); });
  }
  return true;
}

void CurlTransfer::DriveUntil(const std::function<bool()>& done) {
  using Clock = std::chrono::steady_clock;
  uint64_t lastProgress = ProgressCount();
  Clock::time_point lastProgressAt = Clock::now();
  while (!ended && !done()) {
    if (GivenUp()) {
      Fail(kErrorOperationCancelled);
      break;
    }
    PerformOnce();
    if (ended || done()) break;
    const Clock::time_point now = Clock::now();
    const uint64_t progress = ProgressCount();
    // Reaching the server is bounded by the connect time-out; once the TCP connection stands,
    // the TLS handshake is held to the stall time like the rest of the exchange.
    if (progress != lastProgress || !ReachedServer()) {
      lastProgress = progress;
      lastProgressAt = now;
    }
    const int64_t idleMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - lastProgressAt).count();
    if (idleMs >= stallTimeoutMs) {
      Fail(kErrorTimeout);
      break;
    }
    const int waitMs = static_cast<int>(std::min<int64_t>(kMaxWaitMs, stallTimeoutMs - idleMs));
    if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK) {
      Fail(kErrorInternetInternal);
    }
  }
}

void CurlTransfer::OfferBody(const char* data, size_t length) {
  pendingData = data;
  pendingLength = length;
  if (sendPaused && length > 0) {
    sendPaused = false;
    ApplyPauseState();
  }
}

void CurlTransfer::WithdrawBody() {
  pendingData = nullptr;
  pendingLength = 0;
}

void CurlTransfer::OfferSource(const HttpBodySource& source, uint64_t length) {
  bodySource = &source;
  sourceLeft = length;
  sourceTaken = 0;
  if (sendPaused && length > 0) {
    sendPaused = false;
    ApplyPauseState();
  }
}

uint64_t CurlTransfer::WithdrawSource() {
  bodySource = nullptr;
  sourceLeft = 0;
  return sourceTaken;
}

uint32_t CurlTransfer::RequestHeaderBytes() const {
  long bytes = 0;
  curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &bytes);
  return static_cast<uint32_t>(bytes);
}

size_t CurlTransfer::TakeBuffered(char* out, size_t length) {
  const size_t count = std::min(length, BufferedBytes());
  std::memcpy(out, received.data() + readOffset, count);
  readOffset += count;
  if (readOffset == received.size()) {
    received.clear();
    readOffset = 0;
  }
  return count;
}

void CurlTransfer::ResumeReceiving() {
  if (!receivePaused) return;
  receivePaused = false;
  ApplyPauseState();
}

size_t CurlTransfer::ReadBody(char* buffer, size_t size, size_t count, void* context) {
  CurlTransfer& self = *static_cast<CurlTransfer*>(context);
  if (self.pendingLength == 0 && self.bodySource && self.sourceLeft > 0 && !self.sourceFailed) {
    return self.ReadFromSource(buffer, size * count);
  }
  if (self.pendingLength == 0) {
    if (self.bodyTaken >= self.bodyLength) return 0;
    self.sendPaused = true;
    return CURL_READFUNC_PAUSE;
  }
  const size_t taken = std::min(size * count, self.pendingLength);
  std::memcpy(buffer, self.pendingData, taken);
  self.pendingData += taken;
  self.pendingLength -= taken;
  self.bodyTaken += taken;
  return taken;
}

// The source fills libcurl's buffer itself: no copy in between. A source that runs dry pauses the
// send side until the caller offers more.
size_t CurlTransfer::ReadFromSource(char* buffer, size_t capacity) {
  const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(capacity, sourceLeft));
  uint32_t filled = 0;
  bool supplied = false;
  try {
    supplied = (*bodySource)(buffer, wanted, filled);
  } catch (...) {
    SetLastError(kErrorNotEnoughMemory);
  }
  if (!supplied) {
    sourceFailed = true;
    sourceError = LastError();
    return CURL_READFUNC_ABORT;
  }
  filled = std::min(filled, wanted);
  if (filled == 0) {
    sourceLeft = 0;
    sendPaused = true;
    return CURL_READFUNC_PAUSE;
  }
  sourceLeft -= filled;
  sourceTaken += filled;
  bodyTaken += filled;
  return filled;
}

size_t CurlTransfer::WriteBody(char* data, size_t size, size_t count, void* context) {
  CurlTransfer& self = *static_cast<CurlTransfer*>(context);
  const size_t length = size * count;
  // libcurl keeps a refused chunk and hands it over again once the receive side resumes.
  if (self.BufferedBytes() >= kReceiveBufferLimit) {
    self.receivePaused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (self.readOffset > 0) {
    self.received.erase(self.received.begin(),
                        self.received.begin() + static_cast<std::ptrdiff_t>(self.readOffset));
    self.readOffset = 0;
  }
  self.received.insert(self.received.end(), data, data + length);
  self.bytesReceived += length;
  return length;
}

size_t CurlTransfer::WriteHeader(char* data, size_t size, size_t count, void* context) {
  CurlTransfer& self = *static_cast<CurlTransfer*>(context);
  const size_t length = size * count;
  self.bytesReceived += length;
  self.NoteHeaderLine(data, length);
  return length;
}

void CurlTransfer::NoteHeaderLine(const char* data, size_t length) {
  if (headersComplete) return;  // trailers of a chunked body
  if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
    currentStatus = StatusOfLine(data, length);
    headerLines.clear();
  } else if (IsBlankLine(data, length)) {
    // An interim (1xx) answer is followed by the real one.
    if (currentStatus >= 100 && currentStatus < 200) return;
    statusCode = currentStatus;
    headersComplete = true;
  } else {
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    headerLines.emplace_back(line);
  }
}

curl_socket_t CurlTransfer::OpenSocket(void* context, curlsocktype, curl_sockaddr* address) {
  CurlTransfer& self = *static_cast<CurlTransfer*>(context);
  const int socketFd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socketFd < 0) return CURL_SOCKET_BAD;
  std::string text = AddressText(&address->addr);
  if (!self.nameResolvedReported) {
    self.nameResolvedReported = true;
    self.queuedEvents.emplace_back(kEventNameResolved, text);
  }
  self.queuedEvents.emplace_back(kEventConnectingToServer, std::move(text));
  self.openSockets.push_back(socketFd);
  return socketFd;
}

int CurlTransfer::CloseSocket(void* context, curl_socket_t socketFd) {
  CurlTransfer& self = *static_cast<CurlTransfer*>(context);
  std::erase(self.openSockets, socketFd);
  return ::close(socketFd);
}

int CurlTransfer::OnConnected(void* context, char* primaryIp, char*, int, int) {
  CurlTransfer& self = *static_cast<CurlTransfer*>(context);
  self.connected = true;
  self.queuedEvents.emplace_back(kEventConnectedToServer, primaryIp ? primaryIp : "");
  return CURL_PREREQFUNC_OK;
}

void CurlTransfer::ApplyPauseState() {
  const int mask = (receivePaused ? CURLPAUSE_RECV : 0) | (sendPaused ? CURLPAUSE_SEND : 0);
  curl_easy_pause(easy, mask);
}

void CurlTransfer::PerformOnce() {
  int running = 0;
  const CURLMcode performed = curl_multi_perform(multi, &running);
  DeliverEvents();
  if (performed != CURLM_OK) {
    Fail(kErrorInternetInternal);
    return;
  }
  CollectResult();
}

void CurlTransfer::CollectResult() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    const CURLcode result = message->data.result;
    if (result != CURLE_OK) {
      long verifyResult = 0;
      curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
      // A proxy that answers CONNECT with anything but 2xx refused the tunnel: the server could
      // not be reached (libcurl reports it as a receive error).
      long tunnelStatus = 0;
      curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
      const bool tunnelRefused = tunnelStatus != 0 && tunnelStatus / 100 != 2;
      Fail(tunnelRefused ? kErrorCannotConnect : ErrorFromCurl(result, verifyResult));
    }
    ended = true;
  }
}

// Events are queued inside libcurl's callbacks and handed out once it has returned, so the
// caller's callback never runs (or throws) inside libcurl.
void CurlTransfer::DeliverEvents() {
  std::vector<std::pair<uint32_t, std::string>> events;
  events.swap(queuedEvents);
  for (const auto& [event, text] : events) sink(event, text.c_str());
}

void CurlTransfer::Fail(uint32_t failure) {
  ended = true;
  if (error == 0) error = failure;
}

// libcurl hands the answer's head over line by line, so a head arriving slowly shows nothing
// until a line is whole; the connection's own counts see every byte as it comes, and every byte
// the server takes even after libcurl has handed the last to the system. (Of the sockets a
// transfer opens only the connected one moves bytes.)
uint64_t CurlTransfer::ProgressCount() {
  curl_off_t uploaded = 0;
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  SocketTraffic onSockets;
  for (const curl_socket_t socketFd : openSockets) {
    const SocketTraffic traffic = SocketBytesMoved(socketFd).value_or(SocketTraffic{});
    onSockets.received += traffic.received;
    onSockets.acknowledged += traffic.acknowledged;
  }
  socketTraffic.received = std::max(socketTraffic.received, onSockets.received);
  socketTraffic.acknowledged = std::max(socketTraffic.acknowledged, onSockets.acknowledged);
  return static_cast<uint64_t>(uploaded) + bytesReceived + socketTraffic.received +
         socketTraffic.acknowledged;
}

bool CurlTransfer::ReachedServer() {
  if (!reachedServer) {
    reachedServer =
        connected || std::any_of(openSockets.begin(), openSockets.end(),
                                 [](curl_socket_t fd) { return SocketReachedPeer(fd); });
  }
  return reachedServer;
}

}  // namespace onlineupload::platform
