// resumable_transfer.cpp - sends a file's bytes to an upload session, in one streaming request
// when nothing fails, and resumes from the session's own offset when something does.
#include "net/resumable_transfer.h"

#include <optional>
#include <utility>

#include "base/abi_text.h"
#include "base/status.h"
#include "net/answer_text.h"
#include "net/file_stream.h"
#include "net/multipart_poster.h"
#include "net/session_address.h"
#include "net/upload_request.h"
#include "platform/errors.h"

namespace onlineupload {
namespace {

int32_t FailWith(uint32_t error) {
  platform::SetLastError(error);
  return platform::StatusFromError(static_cast<int32_t>(error));
}

}  // namespace

// One upload's state: the session, where it stands, and the connection's pieces.
class ResumableTransfer::Run {
 public:
  Run(const ResumableTransfer& owner, PostContext& context, UploadSession& session,
      int32_t* outcome)
      : owner(owner),
        context(context),
        session(session),
        outcome(outcome),
        rules(MakeSessionDialect(session.dialect)),
        http(kUserAgent) {
    http.SetCancellation(context.abandonment);
    http.SetStatusCallback(
        [&context](uint32_t event, const void* info) { OnInternetStatus(context, event, info); });
  }

  int32_t Go();

 private:
  int32_t Loop();
  int32_t StartAfresh();
  // One request: the bytes from offset (carriesFile) or the offset query.
  Attempt Exchange(const SessionExchange& exchange);
  int32_t SendFileFrom(platform::HttpRequest& request);
  bool GivenUp() const { return context.IsCancelled(); }

  const ResumableTransfer& owner;
  PostContext& context;
  UploadSession& session;
  int32_t* outcome;
  std::unique_ptr<SessionDialectRules> rules;
  platform::HttpSession http;
  platform::InputFile file;
  uint32_t size = 0;
  uint64_t offset = 0;
  uint32_t rate = UploadRequest::kInitialRateEstimate;
};

ResumableTransfer::ResumableTransfer(RetryPolicy policy)
    : wait(WaitUnlessCancelled), policy(std::move(policy)) {}

int32_t ResumableTransfer::Send(PostContext& context, UploadSession& session, int32_t* outcome) {
  const int32_t status = Run(*this, context, session, outcome).Go();
  return status != kStatusOk && context.IsCancelled() ? kStatusCancelled : status;
}

int32_t ResumableTransfer::Run::Go() {
  if (!file.Open(session.filePath)) return platform::LastErrorStatus();
  uint64_t fileSize = 0;
  if (!file.Size(fileSize)) return platform::LastErrorStatus();
  if (fileSize > kLargestFileSent) return FailWith(platform::kErrorFileTooLarge);
  size = static_cast<uint32_t>(fileSize);
  const OU_WCHAR* path = ToAbi(session.filePath);
  context.sink->OnFileBegin(path);
  const int32_t status = Loop();
  context.sink->OnFileEnd(path, status);
  return status;
}

// A new session holds nothing, so the first request sends the whole file; later ones follow
// what the session says it holds.
int32_t ResumableTransfer::Run::Loop() {
  const RetryPolicy& policy = owner.policy;
  bool offsetKnown = true;
  bool restarted = false;
  bool reauthorized = false;
  uint32_t failures = 0;
  for (;;) {
    const Attempt attempt =
        Exchange(offsetKnown ? rules->Transfer(offset, size, session.contentType)
                             : rules->OffsetQuery(size));
    if (GivenUp()) return kStatusCancelled;
    const SessionReply& reply = attempt.reply;
    if (reply.newUrl) session.url = *reply.newUrl;
    switch (reply.kind) {
      case SessionReply::Kind::kComplete:
      case SessionReply::Kind::kRefused:
        return attempt.status;
      case SessionReply::Kind::kOffset:
        // An offset past the file, or one that did not move after the bytes went, is no
        // progress: it counts as a failed try.
        if (reply.offset <= size && (!offsetKnown || reply.offset != offset)) {
          offset = reply.offset;
          offsetKnown = true;
          continue;
        }
        break;
      case SessionReply::Kind::kGone:
        if (restarted || !session.restart) return attempt.status;
        restarted = true;
        if (const int32_t failed = StartAfresh(); failed != kStatusOk) return failed;
        offsetKnown = true;
        continue;
      case SessionReply::Kind::kExpired:
        if (reauthorized || !session.reauthorize) return attempt.status;
        reauthorized = true;
        if (const int32_t failed = session.reauthorize(session.headerLines); failed != kStatusOk)
          return failed;
        offsetKnown = false;
        continue;
      case SessionReply::Kind::kRetry:
      case SessionReply::Kind::kResync:
        break;
    }
    if (++failures >= policy.tries) return attempt.status;
    offsetKnown = false;
    if (reply.kind == SessionReply::Kind::kResync) continue;
    if (!owner.wait(context, policy.WaitAfter(failures, reply.retryAfterMs)))
      return kStatusCancelled;
  }
}

// The service forgot the session: a new one, and the file from its first byte.
int32_t ResumableTransfer::Run::StartAfresh() {
  offset = 0;
  return session.restart(session.url);
}

ResumableTransfer::Attempt ResumableTransfer::Run::Exchange(const SessionExchange& exchange) {
  Attempt attempt;
  attempt.reply.kind = SessionReply::Kind::kRetry;
  // What the host reads of the upload's last call is this one's: an exchange that gets no answer
  // leaves no status and no text of an earlier call behind.
  outcome[1] = -1;
  context.responseText.clear();
  const std::optional<SessionAddress> address = SplitSessionAddress(session.url);
  if (!address) {
    attempt.status = FailWith(platform::kErrorInvalidUrl);
    attempt.reply.kind = SessionReply::Kind::kRefused;
    return attempt;
  }
  std::unique_ptr<platform::HttpConnection> connection =
      http.Connect(address->host, address->port, address->secure);
  std::unique_ptr<platform::HttpRequest> request =
      connection ? connection->OpenRequest(exchange.verb, address->target) : nullptr;
  bool ready = request != nullptr;
  for (const std::string& line : session.headerLines) ready = ready && request->AddHeader(line);
  for (const std::string& line : exchange.headerLines) ready = ready && request->AddHeader(line);
  if (!ready) {
    attempt.status = platform::LastErrorStatus();
    attempt.reply.kind = SessionReply::Kind::kRefused;  // a line or address that can never go
    return attempt;
  }
  attempt.status = exchange.carriesFile
                       ? SendFileFrom(*request)
                       : (request->Send("", "") ? kStatusOk : platform::LastErrorStatus());
  if (attempt.status != kStatusOk) return attempt;

  uint32_t code = 0;
  if (!request->QueryStatusCode(code)) {
    attempt.status = platform::LastErrorStatus();
    return attempt;
  }
  outcome[1] = static_cast<int32_t>(code);
  if (!ReadAnswerText(*request, context.responseText)) {
    attempt.status = FailWith(platform::kErrorInvalidServerResponse);
    return attempt;
  }
  attempt.reply = ClassifyAnswer(*rules, {code, request.get(), &context.responseText}, size);
  return attempt;
}

int32_t ResumableTransfer::Run::SendFileFrom(platform::HttpRequest& request) {
  const uint32_t start = static_cast<uint32_t>(offset);
  if (!file.Seek(start) || !request.BeginSend(size - start)) return platform::LastErrorStatus();
  FileTotals totals{start, size};
  const int32_t status =
      StreamFile(context, request, session.filePath, file, {size, start, &rate}, totals);
  if (status != kStatusOk) return status;
  return request.End() ? kStatusOk : platform::LastErrorStatus();
}

}  // namespace onlineupload
