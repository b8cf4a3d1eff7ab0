// graph_session_dialect.cpp - Graph API upload sessions: POST with a file_offset header, GET for
// the offset, a file handle in the answer once every byte is in.
#include "net/graph_session_dialect.h"

#include <string>

namespace onlineupload {
namespace {

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r'))
    text.remove_prefix(1);
  return text;
}

}  // namespace

std::optional<uint64_t> ScrapeJsonUnsigned(std::string_view text, std::string_view name) {
  const std::string key = "\"" + std::string(name) + "\"";
  for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    std::string_view rest = SkipBlanks(text.substr(at + key.size()));
    if (!rest.starts_with(':')) continue;
    rest = SkipBlanks(rest.substr(1));
    if (rest.starts_with('"')) rest.remove_prefix(1);
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (const std::optional<uint64_t> value = ParseDecimal(rest.substr(0, digits))) return value;
  }
  return std::nullopt;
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
  const std::string& body = *answer.body;
  const std::optional<uint64_t> offset = ScrapeJsonUnsigned(body, "file_offset");
  if (body.find("\"h\"") != std::string::npos || (offset && *offset == total)) {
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
  const std::string& body = *answer.body;
  if (body.find("\"is_transient\":true") != std::string::npos) return true;
  const std::optional<uint64_t> code = ScrapeJsonUnsigned(body, "code");
  return code && (*code == 1 || *code == 2 || *code == 4 || *code == 17 || *code == 32);
}

}  // namespace onlineupload
