// google_session_dialect.cpp - Google's resumable upload sessions: PUT with Content-Range, 308
// with Range until the last byte, a status query "bytes */N".
#include "net/google_session_dialect.h"

#include <string>

#include "platform/json.h"

namespace onlineupload {

std::optional<uint64_t> OffsetAfterRange(std::string_view range) {
  constexpr std::string_view kPrefix = "bytes=0-";
  if (!range.starts_with(kPrefix)) return std::nullopt;
  const std::optional<uint64_t> last = ParseDecimal(range.substr(kPrefix.size()));
  if (!last) return std::nullopt;
  return *last + 1;
}

SessionExchange GoogleSessionDialect::Transfer(uint64_t offset, uint64_t total,
                                               const std::string& contentType) const {
  // Nothing left to send (an empty file, or every byte already in) is a status query.
  if (offset >= total) return OffsetQuery(total);
  const std::string range = "Content-Range: bytes " + std::to_string(offset) + "-" +
                            std::to_string(total - 1) + "/" + std::to_string(total);
  return {"PUT", {"Content-Type: " + contentType, range}, true};
}

SessionExchange GoogleSessionDialect::OffsetQuery(uint64_t total) const {
  return {"PUT", {"Content-Range: bytes */" + std::to_string(total)}, false};
}

SessionReply GoogleSessionDialect::Interpret(const SessionAnswer& answer, uint64_t) const {
  SessionReply reply;
  if (answer.status == 200 || answer.status == 201) {
    reply.kind = SessionReply::Kind::kComplete;
  } else if (answer.status == 308) {
    // No Range: the session holds nothing yet.
    const std::optional<std::string> range = answer.Header("Range");
    const std::optional<uint64_t> offset = range ? OffsetAfterRange(*range) : uint64_t{0};
    reply.kind = offset ? SessionReply::Kind::kOffset : SessionReply::Kind::kRetry;
    reply.offset = offset.value_or(0);
    reply.newUrl = answer.Header("Location");
  }
  return reply;
}

// Google names the reason of each error in error.errors[].reason.
bool GoogleSessionDialect::TransientRefusal(const SessionAnswer& answer) const {
  if (answer.status != 403 || answer.body == nullptr) return false;
  const std::optional<platform::JsonValue> json = platform::ParseJson(*answer.body);
  const size_t errors = json ? json->SizeAt("error.errors").value_or(0) : 0;
  for (size_t i = 0; i < errors; ++i) {
    const std::optional<std::string> reason =
        json->StringAt("error.errors." + std::to_string(i) + ".reason");
    if (reason == "rateLimitExceeded" || reason == "userRateLimitExceeded") return true;
  }
  return false;
}

}  // namespace onlineupload
