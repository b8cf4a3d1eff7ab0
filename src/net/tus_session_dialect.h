// tus_session_dialect.h - tus 1.0 upload sessions: PATCH with Upload-Offset, HEAD for the offset,
// 409 when the offset sent is not the session's.
#pragma once

#include "net/session_dialect.h"

namespace onlineupload {

class TusSessionDialect : public SessionDialectRules {
 public:
  SessionExchange Transfer(uint64_t offset, uint64_t total,
                           const std::string& contentType) const override;
  SessionExchange OffsetQuery(uint64_t total) const override;
  SessionReply Interpret(const SessionAnswer& answer, uint64_t total) const override;
  bool TransientRefusal(const SessionAnswer&) const override { return false; }
};

}  // namespace onlineupload
