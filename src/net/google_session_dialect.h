// google_session_dialect.h - Google's resumable upload sessions: PUT with Content-Range, 308 with
// Range until the last byte, a status query "bytes */N".
#pragma once

#include "net/session_dialect.h"

namespace onlineupload {

class GoogleSessionDialect : public SessionDialectRules {
 public:
  SessionExchange Transfer(uint64_t offset, uint64_t total,
                           const std::string& contentType) const override;
  SessionExchange OffsetQuery(uint64_t total) const override;
  SessionReply Interpret(const SessionAnswer& answer, uint64_t total) const override;
  // A 403 whose reason is rateLimitExceeded or userRateLimitExceeded.
  bool TransientRefusal(const SessionAnswer& answer) const override;
};

// The offset a Range value "bytes=0-N" names (N + 1); nullopt when it is not of that form.
std::optional<uint64_t> OffsetAfterRange(std::string_view range);

}  // namespace onlineupload
