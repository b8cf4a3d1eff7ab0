// graph_session_dialect.h - Graph API upload sessions: POST with a file_offset header, GET for the
// offset, a file handle in the answer once every byte is in.
#pragma once

#include "net/session_dialect.h"
#include "platform/json.h"

namespace onlineupload {

class GraphSessionDialect : public SessionDialectRules {
 public:
  SessionExchange Transfer(uint64_t offset, uint64_t total,
                           const std::string& contentType) const override;
  SessionExchange OffsetQuery(uint64_t total) const override;
  SessionReply Interpret(const SessionAnswer& answer, uint64_t total) const override;
  // An error whose code is transient (1, 2, or is_transient) or a rate limit (4, 17, 32).
  bool TransientRefusal(const SessionAnswer& answer) const override;
  // Error code 190: the access token expired or was invalidated.
  bool ExpiredRefusal(const SessionAnswer& answer) const override;
};

// The session's offset in an answer: file_offset as a number, or as digits in a text.
std::optional<uint64_t> GraphFileOffset(const platform::JsonValue& answer);

}  // namespace onlineupload
