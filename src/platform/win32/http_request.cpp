// http_request.cpp - HttpRequest on WinINet: one Internet, connection and request handle each,
// the push-style body through HttpSendRequestEx / InternetWriteFile / HttpEndRequest, and the
// status callback turned into the layer's events.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/shared/http_header_lines_internal.h"
#include "platform/shared/http_request_origin_internal.h"
#include "platform/shared/http_text_checks_internal.h"
#include "platform/win32/http_callback_internal.h"
#include "platform/win32/http_guarded_call_internal.h"
#include "platform/win32/http_status_relay_internal.h"
#include "platform/win32/wide_text_internal.h"

namespace onlineupload::platform {
namespace {

constexpr uint32_t kErrorIncorrectHandleState = 12019;
constexpr DWORD kReadAheadBytes = 4096;

// Nothing is taken from or put into the cache or the cookie jar, no redirect is followed, no
// dialog is shown and no credentials are offered. Certificate errors are never ignored.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
                                INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_AUTH |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_KEEP_CONNECTION;

// Keeps the last error of a failed call across the clean-up that follows it.
class ErrorKeeper {
 public:
  ErrorKeeper() : error(::GetLastError()) {}
  ~ErrorKeeper() { ::SetLastError(error); }

 private:
  DWORD error;
};

// Wine's WinINet lets some socket errors through as Winsock numbers; hosts know WinINet's.
uint32_t WinInetError(DWORD error) {
  switch (error) {
    case 10054:  // WSAECONNRESET
      return kErrorConnectionReset;
    case 10053:  // WSAECONNABORTED
      return kErrorConnectionAborted;
    case 10060:  // WSAETIMEDOUT
      return kErrorTimeout;
    case 10061:  // WSAECONNREFUSED
    case 10065:  // WSAEHOSTUNREACH
    case 10051:  // WSAENETUNREACH
      return kErrorCannotConnect;
    default:
      return error;
  }
}

// For a failed WinINet call: its error, in WinINet's numbers, stays the last error.
bool FailedCall() {
  SetLastError(WinInetError(::GetLastError()));
  return false;
}

void CloseInternetHandle(HINTERNET& handle) {
  if (handle != nullptr) {
    ::InternetCloseHandle(handle);
    handle = nullptr;
  }
}

class WinInetRequest final : public HttpRequest {
 public:
  explicit WinInetRequest(HttpRequestOrigin requestOrigin)
      : origin(std::move(requestOrigin)),
        relay(StatusRelay::Create(origin.callback)),
        cancelledEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~WinInetRequest() override;

  bool Open();
  bool AddHeader(std::string_view line) override;
  bool Send(std::string_view headers, std::string_view body) override;
  bool BeginSend(uint32_t bodyLength) override;
  bool Write(const void* data, uint32_t length, uint32_t& written) override;
  bool WriteFrom(const HttpBodySource& source, uint32_t length, uint32_t& written) override;
  bool End() override;
  bool QueryStatusCode(uint32_t& code) override;
  bool QueryHeader(std::string_view name, std::string& value) override;
  bool QueryDataAvailable(uint32_t& bytes) override;
  bool Read(void* buffer, uint32_t length, uint32_t& bytesRead) override;

  // After Open: a cancellation closes the request handle, which ends a blocked call at once.
  void WatchCancellation();

 private:
  // kGivenUp: a call that opens the connection was left behind; every later call fails so.
  enum class Phase { kOpen, kSendingBody, kReceiving, kGivenUp };

  void CloseAll();
  void CloseRequestOnCancel();
  bool GivenUp() const { return origin.cancellation && origin.cancellation->Cancelled(); }
  bool Failed();
  void SetTimeouts(HINTERNET handle);
  // Runs a call that opens the connection under the guard of the stall time and cancellation.
  bool Guarded(std::function<BOOL()> call);
  // The phase's own refusal: the failure that left a call behind, or wrongError.
  bool WrongPhase(uint32_t wrongError);
  bool WentOverTls();
  // After a send that WinINet called done: false, with the error, when no answer came (Wine
  // ends a receive time-out so: a success whose status code is 0).
  bool AnswerArrived(uint64_t sendStartedMs);
  bool Refuse(uint32_t error);

  HttpRequestOrigin origin;
  std::shared_ptr<StatusRelay> relay;
  HANDLE cancelledEvent = nullptr;
  uint32_t givenUpError = 0;
  HINTERNET internet = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  std::atomic<bool> requestClosedOnCancel{false};
  HttpCancellation::Subscription cancelSubscription = 0;
  Phase phase = Phase::kOpen;
  uint32_t stallTimeoutMs = 0;
  uint64_t bodyLength = 0;
  uint64_t bodyWritten = 0;
  std::vector<char> pending;  // read ahead by QueryDataAvailable, not yet taken by Read
  std::vector<char> piece;    // what WriteFrom's source fills before WinINet takes it
  size_t pendingTaken = 0;
};

WinInetRequest::~WinInetRequest() {
  if (cancelSubscription != 0) origin.cancellation->Unsubscribe(cancelSubscription);
  CloseAll();
  if (cancelledEvent != nullptr) ::CloseHandle(cancelledEvent);
}

void WinInetRequest::WatchCancellation() {
  if (!origin.cancellation) return;
  cancelSubscription = origin.cancellation->Subscribe([this] { CloseRequestOnCancel(); });
}

// WinINet ends every call pending on a handle that closes; the other calls then fail at once.
// Wine's does not end a TLS handshake so: the event frees the thread waiting for one.
void WinInetRequest::CloseRequestOnCancel() {
  if (cancelledEvent != nullptr) ::SetEvent(cancelledEvent);
  if (!requestClosedOnCancel.exchange(true)) ::InternetCloseHandle(request);
}

// A failing call's error, or the cancellation when the request was given up.
bool WinInetRequest::Failed() {
  FailedCall();
  if (GivenUp()) SetLastError(kErrorOperationCancelled);
  return false;
}

// The request, then the connection, then the Internet handle; the callback may still run while
// they close, so this object outlives them.
void WinInetRequest::CloseAll() {
  if (requestClosedOnCancel.load())
    request = nullptr;
  else
    CloseInternetHandle(request);
  CloseInternetHandle(connection);
  CloseInternetHandle(internet);
}

bool WinInetRequest::Open() {
  std::wstring agent = ToSystemWide(ConvertUtf8ToWide(origin.agent));
  internet = ::InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (internet == nullptr || relay == nullptr || cancelledEvent == nullptr) return false;
  ::InternetSetStatusCallbackW(internet, StatusRelay::Callback());
  stallTimeoutMs = ReadStallTimeoutMs();
  SetTimeouts(internet);
  const DWORD_PTR context = relay->Context();
  std::wstring host = ToSystemWide(ConvertUtf8ToWide(origin.host));
  connection = ::InternetConnectW(internet, host.c_str(), origin.port, nullptr, nullptr,
                                  INTERNET_SERVICE_HTTP, 0, context);
  if (connection == nullptr) {
    ErrorKeeper keep;
    CloseAll();
    return false;
  }
  SetTimeouts(connection);
  std::wstring verb = ToSystemWide(ConvertUtf8ToWide(origin.verb));
  std::wstring target = ToSystemWide(ConvertUtf8ToWide(origin.target));
  const DWORD flags = kRequestFlags | (origin.secure ? INTERNET_FLAG_SECURE : 0);
  request = ::HttpOpenRequestW(connection, verb.c_str(), target.c_str(), nullptr, nullptr, nullptr,
                               flags, context);
  if (request == nullptr) {
    ErrorKeeper keep;
    CloseAll();
    return false;
  }
  // Wine's requests do not take the session's time-outs: they go on every handle.
  SetTimeouts(request);
  return true;
}

// The connect time-out of the session; sends and receives give up after the stall time-out.
void WinInetRequest::SetTimeouts(HINTERNET handle) {
  DWORD connectTimeout = origin.connectTimeoutMs;
  ::InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectTimeout,
                       sizeof connectTimeout);
  DWORD stallTimeout = stallTimeoutMs;
  ::InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &stallTimeout, sizeof stallTimeout);
  ::InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &stallTimeout, sizeof stallTimeout);
}

bool WinInetRequest::Guarded(std::function<BOOL()> call) {
  bool givenUp = false;
  const bool done =
      RunGuardedCall(std::move(call), *relay, {stallTimeoutMs, cancelledEvent}, givenUp);
  if (!givenUp) return done || Failed();
  givenUpError = LastError();
  phase = Phase::kGivenUp;
  CloseRequestOnCancel();  // ends the call where WinINet can; nothing waits for it
  return Refuse(givenUpError);
}

bool WinInetRequest::WrongPhase(uint32_t wrongError) {
  return Refuse(phase == Phase::kGivenUp ? givenUpError : wrongError);
}

// Header bytes go to WinINet as they are, through the narrow call.
bool WinInetRequest::AddHeader(std::string_view line) {
  if (phase != Phase::kOpen) return WrongPhase(kErrorIncorrectHandleState);
  if (!IsValidHeaderLine(line)) return Refuse(kErrorInvalidParameter);
  std::string text(line);
  return ::HttpAddRequestHeadersA(request, text.c_str(), static_cast<DWORD>(text.size()),
                                  HTTP_ADDREQ_FLAG_ADD) != FALSE;
}

bool WinInetRequest::Send(std::string_view headers, std::string_view body) {
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  if (phase != Phase::kOpen) return WrongPhase(kErrorIncorrectHandleState);
  std::vector<std::string> lines;
  if (!SplitHeaderBlock(headers, lines)) return Refuse(kErrorInvalidParameter);
  for (const std::string& line : lines) {
    if (!AddHeader(line)) return false;
  }
  if (body.size() > MAXDWORD) return Refuse(kErrorFileTooLarge);
  const uint64_t sendStartedMs = ::GetTickCount64();
  // The call may outlive this one when given up: it sends a copy of the body.
  auto send = [handle = request, copy = std::string(body)]() mutable {
    void* data = copy.empty() ? nullptr : copy.data();
    return ::HttpSendRequestW(handle, nullptr, 0, data, static_cast<DWORD>(copy.size()));
  };
  if (!Guarded(std::move(send))) return false;
  if (!WentOverTls()) return Refuse(kErrorSecureFailure);
  if (!AnswerArrived(sendStartedMs)) return false;
  phase = Phase::kReceiving;
  return true;
}

bool WinInetRequest::BeginSend(uint32_t length) {
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  if (phase != Phase::kOpen) return WrongPhase(kErrorIncorrectHandleState);
  auto begin = [handle = request, length] {
    INTERNET_BUFFERSW buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = length;
    return ::HttpSendRequestExW(handle, &buffers, nullptr, HSR_INITIATE, 0);
  };
  if (!Guarded(begin)) return false;
  bodyLength = length;
  phase = Phase::kSendingBody;
  return true;
}

bool WinInetRequest::Write(const void* data, uint32_t length, uint32_t& written) {
  written = 0;
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  if (phase != Phase::kSendingBody) return WrongPhase(kErrorIncorrectHandleState);
  if (length > bodyLength - bodyWritten) return Refuse(kErrorInvalidParameter);
  DWORD put = 0;
  if (length > 0 && !::InternetWriteFile(request, data, length, &put)) return Failed();
  bodyWritten += put;
  written = put;
  return true;
}

// WinINet takes bytes only from the caller's memory: the source fills one piece of a buffer kept
// for the request, which goes out before the next is asked for.
bool WinInetRequest::WriteFrom(const HttpBodySource& source, uint32_t length, uint32_t& written) {
  constexpr uint32_t kPieceSize = 256 * 1024;
  written = 0;
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  if (phase != Phase::kSendingBody) return WrongPhase(kErrorIncorrectHandleState);
  if (length > bodyLength - bodyWritten) return Refuse(kErrorInvalidParameter);
  if (piece.empty()) piece.resize(kPieceSize);
  while (written < length) {
    const uint32_t wanted = std::min(kPieceSize, length - written);
    uint32_t filled = 0;
    if (!source(piece.data(), wanted, filled)) return false;  // the source's error stands
    if (filled == 0) break;
    DWORD put = 0;
    if (!::InternetWriteFile(request, piece.data(), std::min(filled, wanted), &put))
      return Failed();
    bodyWritten += put;
    written += put;
  }
  return true;
}

// A body shorter than announced can never complete the request; WinINet would wait for the
// server's time-out.
bool WinInetRequest::End() {
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  if (phase != Phase::kSendingBody) return WrongPhase(kErrorIncorrectHandleState);
  if (bodyWritten < bodyLength) return Refuse(kErrorInvalidParameter);
  const uint64_t sendStartedMs = ::GetTickCount64();
  if (!::HttpEndRequestW(request, nullptr, 0, relay->Context())) return Failed();
  if (!WentOverTls()) return Refuse(kErrorSecureFailure);
  if (!AnswerArrived(sendStartedMs)) return false;
  phase = Phase::kReceiving;
  return true;
}

// An answer to a secure request counts only when the exchange ran over TLS. Wine's WinINet, asked
// for a streamed body through a proxy, never opens the tunnel: it sends the body after its
// CONNECT line and returns the proxy's "200 Connection Established" as the answer.
bool WinInetRequest::WentOverTls() {
  if (!origin.secure || relay->SentOverTls()) return true;
  DWORD flags = 0;
  DWORD size = sizeof flags;
  return ::InternetQueryOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size) &&
         (flags & SECURITY_FLAG_SECURE) != 0;
}

bool WinInetRequest::AnswerArrived(uint64_t sendStartedMs) {
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  DWORD status = 0;
  DWORD size = sizeof status;
  if (::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                       nullptr) &&
      status >= 100)
    return true;
  const bool waitedOut = ::GetTickCount64() - sendStartedMs >= stallTimeoutMs;
  return Refuse(waitedOut ? kErrorTimeout : kErrorInvalidServerResponse);
}

bool WinInetRequest::QueryStatusCode(uint32_t& code) {
  if (phase != Phase::kReceiving) return WrongPhase(kErrorHeaderNotFound);
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr))
    return Failed();
  code = status;
  return true;
}

// The whole head comes back as text, and the lines are searched as the other backend does.
bool WinInetRequest::QueryHeader(std::string_view name, std::string& value) {
  if (phase != Phase::kReceiving) return Refuse(kErrorHeaderNotFound);
  DWORD size = 0;
  ::HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (size == 0) return Refuse(kErrorHeaderNotFound);
  std::vector<wchar_t> head(size / sizeof(wchar_t) + 1);
  if (!::HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, head.data(), &size, nullptr))
    return Failed();
  const std::u16string wide = FromSystemWide(head.data(), size / sizeof(wchar_t));
  std::optional<std::string> found = FindHeaderValue(SplitHeaderLines(ConvertWideToUtf8(wide)), name);
  if (!found) return Refuse(kErrorHeaderNotFound);
  value = std::move(*found);
  return true;
}

// WinINet may answer 0 while the body has not ended yet (nothing buffered so far); a blocking
// read then tells the end from bytes still to come, and those bytes wait here for Read.
bool WinInetRequest::QueryDataAvailable(uint32_t& bytes) {
  bytes = 0;
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  if (phase != Phase::kReceiving) return WrongPhase(kErrorIncorrectHandleState);
  if (pendingTaken < pending.size()) {
    bytes = static_cast<uint32_t>(pending.size() - pendingTaken);
    return true;
  }
  DWORD available = 0;
  if (!::InternetQueryDataAvailable(request, &available, 0, 0)) return Failed();
  if (available == 0) {
    pending.resize(kReadAheadBytes);
    pendingTaken = 0;
    DWORD got = 0;
    if (!::InternetReadFile(request, pending.data(), kReadAheadBytes, &got)) {
      pending.clear();
      return Failed();
    }
    pending.resize(got);
    available = got;
  }
  bytes = available;
  return true;
}

bool WinInetRequest::Read(void* buffer, uint32_t length, uint32_t& bytesRead) {
  bytesRead = 0;
  if (GivenUp()) return Refuse(kErrorOperationCancelled);
  if (phase != Phase::kReceiving) return WrongPhase(kErrorIncorrectHandleState);
  if (pendingTaken < pending.size()) {
    const size_t take = std::min<size_t>(length, pending.size() - pendingTaken);
    std::memcpy(buffer, pending.data() + pendingTaken, take);
    pendingTaken += take;
    bytesRead = static_cast<uint32_t>(take);
    return true;
  }
  DWORD got = 0;
  if (length > 0 && !::InternetReadFile(request, buffer, length, &got)) return Failed();
  bytesRead = got;
  return true;
}

bool WinInetRequest::Refuse(uint32_t error) {
  SetLastError(error);
  return false;
}

}  // namespace

std::unique_ptr<HttpRequest> OpenBackendRequest(HttpRequestOrigin origin) {
  auto request = std::make_unique<WinInetRequest>(std::move(origin));
  if (!request->Open()) {
    ErrorKeeper keep;
    request.reset();
    return nullptr;
  }
  request->WatchCancellation();
  return request;
}

}  // namespace onlineupload::platform
