// tus_session_dialect.cpp - tus 1.0 upload sessions: PATCH with Upload-Offset, HEAD for the
// offset, 409 when the offset sent is not the session's.
#include "net/tus_session_dialect.h"

#include <string>

namespace onlineupload {
namespace {

constexpr const char* kVersionLine = "Tus-Resumable: 1.0.0";

}  // namespace

SessionExchange TusSessionDialect::Transfer(uint64_t offset, uint64_t, const std::string&) const {
  return {"PATCH",
          {kVersionLine, "Upload-Offset: " + std::to_string(offset),
           "Content-Type: application/offset+octet-stream"},
          true};
}

SessionExchange TusSessionDialect::OffsetQuery(uint64_t) const {
  return {"HEAD", {kVersionLine}, false};
}

// Any 2xx carries the session's offset; one without it is no answer to go on from.
SessionReply TusSessionDialect::Interpret(const SessionAnswer& answer, uint64_t total) const {
  SessionReply reply;
  if (answer.status >= 300) return reply;
  const std::optional<std::string> header = answer.Header("Upload-Offset");
  const std::optional<uint64_t> offset = header ? ParseDecimal(*header) : std::nullopt;
  if (!offset) {
    reply.kind = SessionReply::Kind::kRetry;
  } else {
    reply.kind = *offset == total ? SessionReply::Kind::kComplete : SessionReply::Kind::kOffset;
    reply.offset = *offset;
  }
  return reply;
}

}  // namespace onlineupload
