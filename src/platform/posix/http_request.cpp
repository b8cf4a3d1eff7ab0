// http_request.cpp - HttpRequest on a CurlTransfer: the order of the calls, the status events
// around them and the errors they leave.
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "platform/posix/http_errors_internal.h"
#include "platform/shared/http_header_lines_internal.h"
#include "platform/shared/http_request_origin_internal.h"
#include "platform/posix/http_settings_internal.h"
#include "platform/posix/http_text_internal.h"
#include "platform/posix/http_transfer_internal.h"

namespace onlineupload::platform {
namespace {

class CurlHttpRequest final : public HttpRequest {
 public:
  explicit CurlHttpRequest(HttpRequestOrigin requestOrigin) : origin(std::move(requestOrigin)) {}
  ~CurlHttpRequest() override;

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

 private:
  enum class Phase { kOpen, kSendingBody, kReceiving, kFailed };

  bool StartTransfer(bool hasBody, uint64_t length);
  bool HandBody(const char* data, uint32_t length);
  bool HandSource(const HttpBodySource& source, uint32_t length, uint32_t& taken);
  bool AwaitResponseHeaders();
  bool FillReceiveBuffer();
  bool RejectedBody() const;
  // The transfer failed before the answer's head was complete. A failure after it belongs to the
  // answer's body, which the reads end where it broke off.
  bool FailedBeforeAnswer() const;
  bool Refuse(uint32_t error);
  bool FailWith(uint32_t error);
  bool FailFromTransfer();
  void Emit(uint32_t event, const void* info);
  void EmitCount(uint32_t event, uint32_t count);

  HttpRequestOrigin origin;
  std::vector<std::string> headerLines;
  std::optional<CurlTransfer> transfer;
  Phase phase = Phase::kOpen;
  uint32_t failure = 0;
  uint64_t bodyLength = 0;
  uint64_t bodyWritten = 0;
};

CurlHttpRequest::~CurlHttpRequest() {
  const bool connected = transfer && transfer->Connected();
  try {
    if (connected) Emit(kEventClosingConnection, nullptr);
    transfer.reset();
    if (connected) Emit(kEventConnectionClosed, nullptr);
  } catch (...) {
    // A throwing status callback must not escape a destructor.
  }
}

bool CurlHttpRequest::AddHeader(std::string_view line) {
  if (phase != Phase::kOpen) return Refuse(kErrorIncorrectHandleState);
  if (!IsValidHeaderLine(line)) return Refuse(kErrorInvalidParameter);
  headerLines.emplace_back(line);
  return true;
}

bool CurlHttpRequest::Send(std::string_view headers, std::string_view body) {
  if (phase != Phase::kOpen) return Refuse(kErrorIncorrectHandleState);
  std::vector<std::string> lines;
  if (!SplitHeaderBlock(headers, lines)) return Refuse(kErrorInvalidParameter);
  headerLines.insert(headerLines.end(), lines.begin(), lines.end());
  // Like a browser's form post, POST and PUT announce their (possibly empty) body.
  const bool hasBody = !body.empty() || origin.verb == "POST" || origin.verb == "PUT";
  if (!StartTransfer(hasBody, body.size())) return false;
  Emit(kEventSendingRequest, nullptr);
  if (!HandBody(body.data(), static_cast<uint32_t>(body.size()))) return false;
  EmitCount(kEventRequestSent, transfer->RequestHeaderBytes() + static_cast<uint32_t>(body.size()));
  return AwaitResponseHeaders();
}

bool CurlHttpRequest::BeginSend(uint32_t length) {
  if (phase != Phase::kOpen) return Refuse(kErrorIncorrectHandleState);
  if (!StartTransfer(true, length)) return false;
  Emit(kEventSendingRequest, nullptr);
  // Out go the request line and headers, until libcurl asks for the first body byte.
  transfer->DriveUntil([this] {
    return transfer->WaitingForBody() || bodyLength == 0 || transfer->HeadersComplete();
  });
  if (FailedBeforeAnswer()) return FailFromTransfer();
  phase = Phase::kSendingBody;
  EmitCount(kEventRequestSent, transfer->RequestHeaderBytes());
  return true;
}

bool CurlHttpRequest::Write(const void* data, uint32_t length, uint32_t& written) {
  written = 0;
  if (phase == Phase::kFailed) return Refuse(failure);
  if (phase != Phase::kSendingBody) return Refuse(kErrorIncorrectHandleState);
  if (length > bodyLength - bodyWritten) return Refuse(kErrorInvalidParameter);
  Emit(kEventSendingRequest, nullptr);
  if (!HandBody(static_cast<const char*>(data), length)) return false;
  written = length;
  EmitCount(kEventRequestSent, written);
  return true;
}

bool CurlHttpRequest::WriteFrom(const HttpBodySource& source, uint32_t length, uint32_t& written) {
  written = 0;
  if (phase == Phase::kFailed) return Refuse(failure);
  if (phase != Phase::kSendingBody) return Refuse(kErrorIncorrectHandleState);
  if (length > bodyLength - bodyWritten) return Refuse(kErrorInvalidParameter);
  Emit(kEventSendingRequest, nullptr);
  uint32_t taken = 0;
  if (!HandSource(source, length, taken)) return false;
  written = taken;
  EmitCount(kEventRequestSent, written);
  return true;
}

bool CurlHttpRequest::End() {
  if (phase == Phase::kFailed) return Refuse(failure);
  if (phase != Phase::kSendingBody) return Refuse(kErrorIncorrectHandleState);
  // The announced length cannot be met any more: the request can never complete.
  if (bodyWritten < bodyLength) return FailWith(kErrorInvalidParameter);
  return AwaitResponseHeaders();
}

bool CurlHttpRequest::QueryStatusCode(uint32_t& code) {
  if (!transfer || !transfer->HeadersComplete()) return Refuse(kErrorHeaderNotFound);
  code = transfer->StatusCode();
  return true;
}

bool CurlHttpRequest::QueryHeader(std::string_view name, std::string& value) {
  if (!transfer || !transfer->HeadersComplete()) return Refuse(kErrorHeaderNotFound);
  std::optional<std::string> found = FindHeaderValue(transfer->HeaderLines(), name);
  if (!found) return Refuse(kErrorHeaderNotFound);
  value = std::move(*found);
  return true;
}

bool CurlHttpRequest::QueryDataAvailable(uint32_t& bytes) {
  bytes = 0;
  if (!FillReceiveBuffer()) return false;
  bytes = static_cast<uint32_t>(transfer->BufferedBytes());
  return true;
}

bool CurlHttpRequest::Read(void* buffer, uint32_t length, uint32_t& bytesRead) {
  bytesRead = 0;
  if (!FillReceiveBuffer()) return false;
  if (length == 0 || transfer->BufferedBytes() == 0) return true;
  Emit(kEventReceivingResponse, nullptr);
  bytesRead = static_cast<uint32_t>(transfer->TakeBuffered(static_cast<char*>(buffer), length));
  EmitCount(kEventResponseReceived, bytesRead);
  return true;
}

bool CurlHttpRequest::StartTransfer(bool hasBody, uint64_t length) {
  TransferSetup setup;
  BuildTransferAddress(origin.host, origin.port, origin.secure, origin.target, setup);
  setup.verb = origin.verb;
  setup.hasBody = hasBody;
  setup.bodyLength = length;
  setup.headerLines = headerLines;
  setup.agent = origin.agent;
  setup.connectTimeoutMs = origin.connectTimeoutMs;
  setup.environment = ReadHttpEnvironmentSettings();
  bodyLength = hasBody ? length : 0;

  transfer.emplace([this](uint32_t event, const char* text) { Emit(event, text); });
  if (!transfer->Start(setup, origin.cancellation)) return FailWith(LastError());
  Emit(kEventResolvingName, origin.host.c_str());
  transfer->DriveUntil([this] { return transfer->Connected(); });
  if (FailedBeforeAnswer()) return FailFromTransfer();
  return true;
}

// Hands length bytes to the transfer and drives it until libcurl has taken them all. Once the
// server has refused the request with its final answer, libcurl stops sending and the rest of the
// body is dropped, so that the caller goes on to read that answer.
bool CurlHttpRequest::HandBody(const char* data, uint32_t length) {
  transfer->OfferBody(data, length);
  transfer->DriveUntil([this] { return transfer->PendingBodyBytes() == 0 || RejectedBody(); });
  const bool taken = transfer->PendingBodyBytes() == 0;
  transfer->WithdrawBody();
  if (!taken && FailedBeforeAnswer()) return FailFromTransfer();
  bodyWritten += length;
  return true;
}

// Like HandBody, with libcurl's read callback asking source for the bytes. taken falls short of
// length only when source ran dry.
bool CurlHttpRequest::HandSource(const HttpBodySource& source, uint32_t length, uint32_t& taken) {
  transfer->OfferSource(source, length);
  transfer->DriveUntil([this] { return transfer->SourceDone() || RejectedBody(); });
  const bool done = transfer->SourceDone();
  taken = static_cast<uint32_t>(transfer->WithdrawSource());
  if (transfer->SourceFailed()) return FailWith(transfer->SourceError());
  if (!done) {
    if (FailedBeforeAnswer()) return FailFromTransfer();
    taken = length;  // refused or answered early: the rest is dropped, as HandBody does
  }
  bodyWritten += taken;
  return true;
}

bool CurlHttpRequest::RejectedBody() const {
  return transfer->HeadersComplete() && transfer->StatusCode() >= 300;
}

bool CurlHttpRequest::FailedBeforeAnswer() const {
  return transfer->Failed() && !transfer->HeadersComplete();
}

bool CurlHttpRequest::AwaitResponseHeaders() {
  transfer->DriveUntil([this] { return transfer->HeadersComplete(); });
  if (!transfer->HeadersComplete()) {
    return transfer->Failed() ? FailFromTransfer() : FailWith(kErrorInvalidServerResponse);
  }
  phase = Phase::kReceiving;
  return true;
}

// Makes at least one response byte buffered unless the body has ended; false on a failure
// with nothing left to deliver.
bool CurlHttpRequest::FillReceiveBuffer() {
  if (phase == Phase::kFailed) return Refuse(failure);
  if (phase != Phase::kReceiving) return Refuse(kErrorIncorrectHandleState);
  if (transfer->BufferedBytes() == 0 && !transfer->Ended()) {
    transfer->ResumeReceiving();
    transfer->DriveUntil([this] { return transfer->BufferedBytes() > 0; });
  }
  if (transfer->BufferedBytes() == 0 && transfer->Failed()) return Refuse(transfer->Error());
  return true;
}

bool CurlHttpRequest::Refuse(uint32_t error) {
  SetLastError(error);
  return false;
}

bool CurlHttpRequest::FailWith(uint32_t error) {
  phase = Phase::kFailed;
  failure = error;
  SetLastError(error);
  return false;
}

bool CurlHttpRequest::FailFromTransfer() { return FailWith(transfer->Error()); }

void CurlHttpRequest::Emit(uint32_t event, const void* info) {
  if (origin.callback) origin.callback(event, info);
}

void CurlHttpRequest::EmitCount(uint32_t event, uint32_t count) { Emit(event, &count); }

}  // namespace

std::unique_ptr<HttpRequest> OpenBackendRequest(HttpRequestOrigin origin) {
  return std::make_unique<CurlHttpRequest>(std::move(origin));
}

}  // namespace onlineupload::platform
