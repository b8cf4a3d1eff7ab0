// connection_session.cpp - serves the requests of one connection: framing, faults, recording.
#include "sandbox/server/connection_session.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "sandbox/server/request_head.h"
#include "sandbox/server/response_head.h"
#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

constexpr size_t kReadChunk = 64 * 1024;
// Memory set aside for a body up front: large uploads grow without copying, and a Content-Length
// that lies cannot claim more than this before any byte arrives.
constexpr uint64_t kMaxReservation = 256u << 20;
// How long a POST without Content-Length may stay silent to count as having no body.
constexpr int kBodylessGraceMs = 200;
// How long a closing connection drains what the peer still sends.
constexpr int kLingerMs = 1000;
// How often a stalled connection looks whether its peer has closed.
constexpr uint32_t kStallLookMs = 200;
// A chunk-size line (size and extensions) or a trailer line may not grow past this.
constexpr size_t kMaxChunkLineBytes = 4096;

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

// The size of a chunk-size line "HEX[;extensions]"; nullopt when it is no such line.
std::optional<uint64_t> ChunkSize(std::string_view line) {
  const std::string_view digits = line.substr(0, line.find(';'));
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  uint64_t size = 0;
  for (char c : digits) {
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (value < 0) return std::nullopt;
    size = size * 16 + static_cast<uint64_t>(value);
  }
  return size;
}

bool StopsReadingEarly(const std::optional<Fault>& fault) {
  return fault &&
         (fault->kind == Fault::Kind::kDropAfterBytes || fault->kind == Fault::Kind::kStall ||
          fault->kind == Fault::Kind::kCutAfterBytes);
}

}  // namespace

ConnectionSession::ConnectionSession(SocketStream& stream, bool secure, SessionHost& host,
                                     IdleSince* idle)
    : stream(stream), secure(secure), host(host), idle(idle) {}

void ConnectionSession::Run() {
  if (!stream.Handshake()) return;
  while (ServeOne()) {
  }
  // A peer silent for the idle time-out has nothing left to drain.
  if (!abrupt) stream.FinishGracefully(stream.TimedOut() ? 0 : kLingerMs);
}

ConnectionSession::HeadRead ConnectionSession::ReadHead(std::string& head) {
  char chunk[kReadChunk];
  for (;;) {
    // Empty lines before a request line are tolerated, as HTTP/1.1 asks of servers.
    while (pending.starts_with("\r\n")) pending.erase(0, 2);
    const size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      if (end + 4 > kMaxRequestHeadBytes) return HeadRead::kTooLarge;
      head = pending.substr(0, end);
      pending.erase(0, end + 4);
      return HeadRead::kComplete;
    }
    // No blank line within the limit: whatever follows, the head is too long.
    if (pending.size() >= kMaxRequestHeadBytes) return HeadRead::kTooLarge;
    if (idle != nullptr && pending.empty()) idle->store(IdleClockNow());
    const long n = stream.Read(chunk, sizeof chunk);
    if (idle != nullptr) idle->store(kBusy);
    if (n <= 0) {
      head = pending;
      return pending.empty() ? HeadRead::kNothing : HeadRead::kPartial;
    }
    pending.append(chunk, static_cast<size_t>(n));
  }
}

void ConnectionSession::AppendBody(Request& request, std::string_view bytes) {
  const uint64_t rawRoom =
      request.bodyLength < host.RawBodyLimit() ? host.RawBodyLimit() - request.bodyLength : 0;
  request.raw.append(
      bytes.substr(0, static_cast<size_t>(std::min<uint64_t>(rawRoom, bytes.size()))));
  StoreBody(request, bytes);
}

// Where every body byte goes, framed by length or decoded from chunks: memory while the body is
// short, then its file.
void ConnectionSession::StoreBody(Request& request, std::string_view bytes) {
  const auto keep = [&](uint64_t limit) {
    const uint64_t room = request.bodyLength < limit ? limit - request.bodyLength : 0;
    return bytes.substr(0, static_cast<size_t>(std::min<uint64_t>(room, bytes.size())));
  };
  const std::string_view kept = keep(host.BodyLimit());
  if (!bodyFile && !bodyFileFailed && request.bodyLength + kept.size() > host.MemoryBodyLimit())
    StartBodyFile(request);
  if (bodyFile && !bodyFile->Append(kept)) bodyFileFailed = true;
  request.body.append(bodyFile ? keep(std::min(host.BodyLimit(), host.MemoryBodyLimit())) : kept);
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

bool ConnectionSession::ReadBody(Request& request, uint64_t upTo, uint64_t bytesPerSecond) {
  // A throttled read takes a twentieth of a second's worth at a time, then waits until the
  // bytes read so far are due.
  const size_t step =
      bytesPerSecond == 0
          ? kReadChunk
          : static_cast<size_t>(std::clamp<uint64_t>(bytesPerSecond / 20, 1, kReadChunk));
  const auto start = std::chrono::steady_clock::now();
  char chunk[kReadChunk];
  for (;;) {
    const uint64_t missing = upTo - request.bodyLength;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(missing, pending.size()));
    AppendBody(request, std::string_view(pending).substr(0, take));
    pending.erase(0, take);
    if (request.bodyLength == upTo) return true;
    if (bytesPerSecond != 0) {
      const auto due =
          start + std::chrono::milliseconds(request.bodyLength * 1000 / bytesPerSecond);
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
          due - std::chrono::steady_clock::now());
      if (wait.count() > 0 && !host.SleepUnlessStopped(static_cast<uint32_t>(wait.count())))
        return false;
    }
    const long n = stream.Read(
        chunk, std::min(step, static_cast<size_t>(std::min<uint64_t>(missing, kReadChunk))));
    if (n <= 0) return false;
    pending.append(chunk, static_cast<size_t>(n));
  }
}

// A request cut short: by the peer's silence (408, as a time-out is answered) or its end.
int ConnectionSession::EndedEarlyStatus() const { return stream.TimedOut() ? 408 : 400; }

void ConnectionSession::Refuse(Request& request, int status, std::string_view why) {
  host.Record(request);
  Response response;
  response.status = status;
  response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
  response.body = std::string(StandardReason(status)) + ": " + std::string(why) + "\n";
  stream.WriteAll(FormatResponseHead(response, response.body.size(), false) + response.body);
  host.Report(request, status);
}

bool ConnectionSession::ReadMore() {
  char chunk[kReadChunk];
  const long n = stream.Read(chunk, sizeof chunk);
  if (n <= 0) return false;
  pending.append(chunk, static_cast<size_t>(n));
  return true;
}

void ConnectionSession::ConsumeChunked(Request& request, size_t bytes, bool content) {
  const std::string_view taken = std::string_view(pending).substr(0, bytes);
  if (content) StoreBody(request, taken);
  const uint64_t rawRoom =
      rawBodyBytes < host.RawBodyLimit() ? host.RawBodyLimit() - rawBodyBytes : 0;
  request.raw.append(taken.substr(0, static_cast<size_t>(std::min<uint64_t>(rawRoom, bytes))));
  rawBodyBytes += bytes;
  pending.erase(0, bytes);
}

ConnectionSession::ChunkedRead ConnectionSession::ReadChunkedBody(Request& request, uint64_t upTo) {
  rawBodyBytes = 0;
  const auto takeLine = [&](std::string& line) {
    size_t end;
    while ((end = pending.find("\r\n")) == std::string::npos) {
      if (pending.size() > kMaxChunkLineBytes) return ChunkedRead::kMalformed;
      if (!ReadMore()) return ChunkedRead::kEnded;
    }
    if (end > kMaxChunkLineBytes) return ChunkedRead::kMalformed;
    line = pending.substr(0, end);
    ConsumeChunked(request, end + 2, false);
    return ChunkedRead::kComplete;
  };
  for (;;) {
    std::string line;
    if (const ChunkedRead read = takeLine(line); read != ChunkedRead::kComplete) return read;
    const std::optional<uint64_t> size = ChunkSize(line);
    if (!size) return ChunkedRead::kMalformed;
    if (*size == 0) break;
    for (uint64_t left = *size; left > 0;) {
      if (request.bodyLength >= upTo) return ChunkedRead::kStopped;
      if (pending.empty() && !ReadMore()) return ChunkedRead::kEnded;
      const uint64_t take =
          std::min({left, static_cast<uint64_t>(pending.size()), upTo - request.bodyLength});
      ConsumeChunked(request, static_cast<size_t>(take), true);
      left -= take;
    }
    while (pending.size() < 2) {
      if (!ReadMore()) return ChunkedRead::kEnded;
    }
    if (!pending.starts_with("\r\n")) return ChunkedRead::kMalformed;
    ConsumeChunked(request, 2, false);
  }
  // Trailer lines, then the empty line that ends the body.
  for (size_t bytes = 0;;) {
    std::string line;
    if (const ChunkedRead read = takeLine(line); read != ChunkedRead::kComplete) return read;
    if (line.empty()) return ChunkedRead::kComplete;
    bytes += line.size();
    if (bytes > kMaxRequestHeadBytes || line.find(':') == std::string::npos)
      return ChunkedRead::kMalformed;
  }
}

std::optional<ConnectionSession::BodyFraming> ConnectionSession::Framing(Request& request) {
  const std::optional<int64_t> announced = AnnouncedContentLength(request);
  if (const std::string* coding = request.Find("Transfer-Encoding")) {
    // Both framings at once is how requests are smuggled past a proxy: refused, as RFC 9112 asks.
    if (announced) {
      Refuse(request, 400, "both Content-Length and Transfer-Encoding");
      return std::nullopt;
    }
    if (!EqualsIgnoringCase(*coding, "chunked")) {
      Refuse(request, 501, "only the chunked transfer coding is understood");
      return std::nullopt;
    }
    return BodyFraming{true, 0};
  }
  if (announced && *announced < 0) {
    Refuse(request, 400, "bad Content-Length");
    return std::nullopt;
  }
  if (announced) return BodyFraming{false, static_cast<uint64_t>(*announced)};
  if (MethodExpectsBody(request.method) &&
      (!pending.empty() || stream.WaitReadable(kBodylessGraceMs))) {
    Refuse(request, 411, "a body needs a Content-Length or chunked transfer coding");
    return std::nullopt;
  }
  return BodyFraming{};
}

bool ConnectionSession::ReadRequestBody(Request& request, const BodyFraming& framing,
                                        const std::optional<Fault>& fault) {
  bodyFile.reset();
  bodyFileFailed = false;
  if (framing.chunked) {
    const uint64_t upTo = StopsReadingEarly(fault) ? fault->bytes : UINT64_MAX;
    const ChunkedRead read = ReadChunkedBody(request, upTo);
    request.bodyComplete = read == ChunkedRead::kComplete;
    if (read == ChunkedRead::kMalformed || read == ChunkedRead::kEnded) {
      Refuse(request, read == ChunkedRead::kMalformed ? 400 : EndedEarlyStatus(),
             read == ChunkedRead::kMalformed ? "malformed chunked body"
                                             : "the chunked body ended early");
      return false;
    }
  } else {
    const uint64_t length = framing.length;
    const uint64_t readUpTo = StopsReadingEarly(fault) ? std::min(length, fault->bytes) : length;
    request.body.reserve(static_cast<size_t>(
        std::min({readUpTo, host.BodyLimit(), host.MemoryBodyLimit(), kMaxReservation})));
    const uint64_t pace = fault && fault->kind == Fault::Kind::kThrottle ? fault->bytes : 0;
    const bool arrived = ReadBody(request, readUpTo, pace);
    request.bodyComplete = request.bodyLength == length;
    if (!arrived) {
      Refuse(request, EndedEarlyStatus(), "the body is shorter than its Content-Length");
      return false;
    }
  }
  if (bodyFileFailed) {
    Refuse(request, 507, "the sandbox could not store the body on disk");
    return false;
  }
  return true;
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
      Refuse(request, EndedEarlyStatus(),
             stream.TimedOut() ? "the rest of the request head did not come"
                               : "the request head ended early");
      return false;
    case HeadRead::kTooLarge:
      request.raw = pending.substr(0, kMaxRequestHeadBytes);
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
  const std::optional<BodyFraming> framing = Framing(request);
  if (!framing) return false;

  const std::optional<Fault> fault = host.TakeFault(request);
  const std::string* expect = request.Find("Expect");
  if ((framing->length > 0 || framing->chunked) && expect != nullptr &&
      EqualsIgnoringCase(*expect, "100-continue")) {
    stream.WriteAll("HTTP/1.1 100 Continue\r\n\r\n");
  }
  if (!ReadRequestBody(request, *framing, fault)) return false;
  if (StopsReadingEarly(fault)) {
    if (fault->kind == Fault::Kind::kCutAfterBytes) host.Handle(request);
    return AnswerFaulted(request, *fault);
  }

  host.Record(request);
  Response response;
  if (fault && fault->kind == Fault::Kind::kStatus) {
    response.status = fault->status;
    response.body = fault->body;
    response.headers = fault->headers;
  } else {
    response = host.Handle(request);
  }
  return Answer(request, std::move(response), fault);
}

bool ConnectionSession::AnswerFaulted(Request& request, const Fault& fault) {
  host.Record(request);
  abrupt = true;
  // A stall lasts until the server stops or the peer gives up and closes: nobody is left to
  // answer then, and its place goes to another connection.
  if (fault.kind == Fault::Kind::kStall) {
    while (host.SleepUnlessStopped(kStallLookMs) && !stream.PeerClosed()) {
    }
  }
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
