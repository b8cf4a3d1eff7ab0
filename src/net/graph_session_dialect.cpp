// graph_session_dialect.cpp - Graph API upload sessions: POST with a file_offset header, GET for
// the offset, a file handle in the answer once every byte is in.
#include "net/graph_session_dialect.h"

#include <string>

#include "platform/json.h"

namespace onlineupload {
namespace {

// The error's code, or nothing when the answer is no Graph error.
std::optional<int64_t> ErrorCode(const SessionAnswer& answer) {
  if (answer.body == nullptr) return std::nullopt;
  const std::optional<platform::JsonValue> json = platform::ParseJson(*answer.body);
  return json ? json->IntegerAt("error.code") : std::nullopt;
}

}  // namespace

std::optional<uint64_t> GraphFileOffset(const platform::JsonValue& answer) {
  if (const std::optional<int64_t> number = answer.IntegerAt("file_offset"))
    return *number >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(*number)) : std::nullopt;
  const std::optional<std::string> text = answer.StringAt("file_offset");
  return text ? ParseDecimal(*text) : std::nullopt;
}

SessionExchange GraphSessionDialect::Transfer(uint64_t offset, uint64_t, const std::string&) const {
  return {"POST",
          {"file_offset: " + std::to_string(offset), "Content-Type: application/octet-stream"},
          true};
}

SessionExchange GraphSessionDialect::OffsetQuery(uint64_t) const { return {"GET", {}, false}; }

// The handle ("h") tells the session is complete; otherwise file_offset says where it stands.
SessionReply GraphSessionDialect::Interpret(const SessionAnswer& answer, uint64_t total) const {
  SessionReply reply;
  if (answer.status >= 300 || answer.body == nullptr) return reply;
  const std::optional<platform::JsonValue> json = platform::ParseJson(*answer.body);
  const std::optional<uint64_t> offset = json ? GraphFileOffset(*json) : std::nullopt;
  if ((json && json->StringAt("h")) || (offset && *offset == total)) {
    reply.kind = SessionReply::Kind::kComplete;
  } else if (offset) {
    reply.kind = SessionReply::Kind::kOffset;
    reply.offset = *offset;
  } else {
    reply.kind = SessionReply::Kind::kRetry;
  }
  return reply;
}

bool GraphSessionDialect::TransientRefusal(const SessionAnswer& answer) const {
  if (answer.body == nullptr) return false;
  const std::optional<platform::JsonValue> json = platform::ParseJson(*answer.body);
  if (json && json->BoolAt("error.is_transient").value_or(false)) return true;
  const std::optional<int64_t> code = ErrorCode(answer);
  return code && (*code == 1 || *code == 2 || *code == 4 || *code == 17 || *code == 32);
}

bool GraphSessionDialect::ExpiredRefusal(const SessionAnswer& answer) const {
  return ErrorCode(answer) == int64_t{190};
}

}  // namespace onlineupload
