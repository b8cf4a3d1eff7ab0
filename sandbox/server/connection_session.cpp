// connection_session.cpp - serves the requests of one connection: framing, faults, recording.
#include "sandbox/server/connection_session.h"

#include <algorithm>
#include <random>

#include "sandbox/server/request_head.h"
#include "sandbox/server/response_head.h"
#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
// Memory set aside for a body up front: large uploads grow without copying, and a Content-Length
// that lies cannot claim more than this before any byte arrives.
constexpr uint64_t kMaxReservation = 256u << 20;
// How long a POST without Content-Length may stay silent to count as having no body.
constexpr int kBodylessGraceMs = 200;
// How long a closing connection drains what the peer still sends.
constexpr int kLingerMs = 1000;

bool MethodExpectsBody(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH";
}

std::string RandomBytes(size_t count) {
  std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(generator));
  return bytes;
}

bool StopsReadingEarly(const std::optional<Fault>& fault) {
  return fault &&
         (fault->kind == Fault::Kind::kDropAfterBytes || fault->kind == Fault::Kind::kStall);
}

}  // namespace

ConnectionSession::ConnectionSession(SocketStream& stream, bool secure, SessionHost& host)
    : stream(stream), secure(secure), host(host) {}

void ConnectionSession::Run() {
  if (!stream.Handshake()) return;
  while (ServeOne()) {
  }
  if (!abrupt) stream.FinishGracefully(kLingerMs);
}

ConnectionSession::HeadRead ConnectionSession::ReadHead(std::string& head) {
  char chunk[kReadChunk];
  for (;;) {
    // Empty lines before a request line are tolerated, as HTTP/1.1 asks of servers.
    while (pending.starts_with("\r\n")) pending.erase(0, 2);
    const size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      head = pending.substr(0, end);
      pending.erase(0, end + 4);
      return HeadRead::kComplete;
    }
    if (pending.size() > kMaxHeadBytes) return HeadRead::kTooLarge;
    const long n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) {
      head = pending;
      return pending.empty() ? HeadRead::kNothing : HeadRead::kPartial;
    }
    pending.append(chunk, static_cast<size_t>(n));
  }
}

void ConnectionSession::AppendBody(Request& request, std::string_view bytes) {
  const auto keep = [&](uint64_t limit) {
    const uint64_t room = request.bodyLength < limit ? limit - request.bodyLength : 0;
    return bytes.substr(0, static_cast<size_t>(std::min<uint64_t>(room, bytes.size())));
  };
  const std::string_view kept = keep(host.BodyLimit());
  if (!bodyFile && !bodyFileFailed && request.bodyLength + kept.size() > host.MemoryBodyLimit())
    StartBodyFile(request);
  if (bodyFile && !bodyFile->Append(kept)) bodyFileFailed = true;
  request.body.append(bodyFile ? keep(std::min(host.BodyLimit(), host.MemoryBodyLimit())) : kept);
  request.raw.append(keep(host.RawBodyLimit()));
  request.bodyLength += bytes.size();
}

// The body so far moves to the file; memory keeps only its start from now on.
void ConnectionSession::StartBodyFile(Request& request) {
  bodyFile = host.NewBodyFile();
  if (!bodyFile || !bodyFile->Append(request.body)) {
    bodyFile.reset();
    bodyFileFailed = true;
    return;
  }
  request.bodyFile = bodyFile;
}

bool ConnectionSession::ReadBody(Request& request, uint64_t upTo) {
  char chunk[kReadChunk];
  for (;;) {
    const uint64_t missing = upTo - request.bodyLength;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(missing, pending.size()));
    AppendBody(request, std::string_view(pending).substr(0, take));
    pending.erase(0, take);
    if (request.bodyLength == upTo) return true;
    const long n = stream.Read(chunk, sizeof chunk);
    if (n <= 0) return false;
    pending.append(chunk, static_cast<size_t>(n));
  }
}

void ConnectionSession::Refuse(Request& request, int status, std::string_view why) {
  host.Record(request);
  Response response;
  response.status = status;
  response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
  response.body = std::string(StandardReason(status)) + ": " + std::string(why) + "\n";
  stream.WriteAll(FormatResponseHead(response, response.body.size(), false) + response.body);
  host.Report(request, status);
}

std::optional<uint64_t> ConnectionSession::BodyLength(Request& request) {
  if (request.Find("Transfer-Encoding") != nullptr) {
    Refuse(request, 411, "a body needs a Content-Length");
    return std::nullopt;
  }
  const std::optional<int64_t> announced = AnnouncedContentLength(request);
  if (announced && *announced < 0) {
    Refuse(request, 400, "bad Content-Length");
    return std::nullopt;
  }
  if (announced) return static_cast<uint64_t>(*announced);
  if (MethodExpectsBody(request.method) &&
      (!pending.empty() || stream.WaitReadable(kBodylessGraceMs))) {
    Refuse(request, 411, "a body needs a Content-Length");
    return std::nullopt;
  }
  return 0;
}

bool ConnectionSession::ServeOne() {
  Request request;
  request.secure = secure;
  std::string head;
  switch (ReadHead(head)) {
    case HeadRead::kNothing:
      return false;
    case HeadRead::kPartial:
      request.raw = head;
      Refuse(request, 400, "the request head ended early");
      return false;
    case HeadRead::kTooLarge:
      request.raw = pending.substr(0, kMaxHeadBytes);
      Refuse(request, 431, "request head too large");
      return false;
    case HeadRead::kComplete:
      break;
  }
  request.raw = head + "\r\n\r\n";
  const std::string malformed = ParseRequestHead(head, request);
  if (!malformed.empty()) {
    Refuse(request, 400, malformed);
    return false;
  }
  const std::optional<uint64_t> length = BodyLength(request);
  if (!length) return false;

  const std::optional<Fault> fault = host.TakeFault(request);
  const std::string* expect = request.Find("Expect");
  if (*length > 0 && expect != nullptr && EqualsIgnoringCase(*expect, "100-continue")) {
    stream.WriteAll("HTTP/1.1 100 Continue\r\n\r\n");
  }
  const uint64_t readUpTo = StopsReadingEarly(fault) ? std::min(*length, fault->bytes) : *length;
  request.body.reserve(static_cast<size_t>(
      std::min({readUpTo, host.BodyLimit(), host.MemoryBodyLimit(), kMaxReservation})));
  bodyFile.reset();
  bodyFileFailed = false;
  const bool arrived = ReadBody(request, readUpTo);
  request.bodyComplete = request.bodyLength == *length;
  if (!arrived) {
    Refuse(request, 400, "the body is shorter than its Content-Length");
    return false;
  }
  if (bodyFileFailed) {
    Refuse(request, 507, "the sandbox could not store the body on disk");
    return false;
  }
  if (StopsReadingEarly(fault)) return AnswerFaulted(request, *fault);

  host.Record(request);
  Response response;
  if (fault && fault->kind == Fault::Kind::kStatus) {
    response.status = fault->status;
    response.body = fault->body;
  } else {
    response = host.Handle(request);
  }
  return Answer(request, std::move(response), fault);
}

bool ConnectionSession::AnswerFaulted(Request& request, const Fault& fault) {
  host.Record(request);
  abrupt = true;
  if (fault.kind == Fault::Kind::kStall) host.SleepUnlessStopped(std::nullopt);
  host.Report(request, 0);
  return false;
}

bool ConnectionSession::Answer(const Request& request, Response response,
                               const std::optional<Fault>& fault) {
  const Fault::Kind kind = fault ? fault->kind : Fault::Kind::kStatus;
  if (fault && kind == Fault::Kind::kGarbageBody) {
    response.body = fault->body.empty() ? RandomBytes(64) : fault->body;
  }
  if (fault && kind == Fault::Kind::kDelay && !host.SleepUnlessStopped(fault->milliseconds))
    return false;

  const bool truncated = fault && kind == Fault::Kind::kTruncatedBody;
  const bool keepAlive =
      !truncated && WantsKeepAlive(request) && !ResponseClosesConnection(response);
  std::string bytes = FormatResponseHead(response, response.body.size(), keepAlive);
  if (request.method != "HEAD") {
    bytes += truncated ? response.body.substr(0, static_cast<size_t>(std::min<uint64_t>(
                                                     fault->bytes, response.body.size())))
                       : response.body;
  }
  const bool written = fault && kind == Fault::Kind::kSlowAnswer ? WriteSlowly(bytes, *fault)
                                                                 : stream.WriteAll(bytes);
  host.Report(request, response.status);
  return written && keepAlive;
}

bool ConnectionSession::WriteSlowly(std::string_view bytes, const Fault& fault) {
  const size_t step = static_cast<size_t>(std::max<uint64_t>(fault.bytes, 1));
  for (size_t at = 0; at < bytes.size(); at += step) {
    if (at > 0 && !host.SleepUnlessStopped(fault.milliseconds)) return false;
    if (!stream.WriteAll(bytes.substr(at, step))) return false;
  }
  return true;
}

}  // namespace onlineupload::sandbox
