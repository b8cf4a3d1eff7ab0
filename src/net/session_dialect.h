// session_dialect.h - how one kind of upload session is spoken: the requests that carry the bytes
// and that ask for the offset, and what their answers mean.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/session_reply.h"
#include "net/upload_session.h"
#include "platform/http.h"

namespace onlineupload {

// One request to the session.
struct SessionExchange {
  std::string verb;
  std::vector<std::string> headerLines;
  bool carriesFile = false;  // the body is the file's bytes from the offset to its end
};

// An answer as received: its status, headers (through the request) and body text.
struct SessionAnswer {
  uint32_t status = 0;
  platform::HttpRequest* http = nullptr;
  const std::string* body = nullptr;

  std::optional<std::string> Header(std::string_view name) const;
};

class SessionDialectRules {
 public:
  virtual ~SessionDialectRules() = default;
  // The request sending the bytes from offset to the end of a file of total bytes.
  virtual SessionExchange Transfer(uint64_t offset, uint64_t total,
                                   const std::string& contentType) const = 0;
  // The request asking how many bytes the session holds.
  virtual SessionExchange OffsetQuery(uint64_t total) const = 0;
  // The meaning of a 2xx or 3xx answer to either request; other statuses have the meaning
  // every dialect shares (ClassifyCommonStatus) unless TransientRefusal says otherwise.
  virtual SessionReply Interpret(const SessionAnswer& answer, uint64_t total) const = 0;
  // A 4xx other than 401, 404, 408, 409, 410 and 429 that this service means as "try later".
  virtual bool TransientRefusal(const SessionAnswer& answer) const = 0;
  // A 4xx other than 401 that this service means as "the credentials expired".
  virtual bool ExpiredRefusal(const SessionAnswer&) const { return false; }
};

std::unique_ptr<SessionDialectRules> MakeSessionDialect(SessionDialect dialect);

// What an answer means for every dialect: 5xx, 408 and 429 are passing (honouring a
// Retry-After in seconds), 409 a wrong offset, 404 and 410 a session gone, 401 expired
// credentials, the other 4xx a refusal (or passing when the dialect says so); 2xx and 3xx are
// the dialect's to read.
SessionReply ClassifyAnswer(const SessionDialectRules& rules, const SessionAnswer& answer,
                            uint64_t total);

// Retry-After (a count of seconds, or an HTTP date) as the milliseconds to wait from now, at
// most an hour; nullopt for nonsense.
std::optional<uint32_t> RetryAfterMilliseconds(std::string_view value);

// A decimal number made of the whole of text (at most 19 digits).
std::optional<uint64_t> ParseDecimal(std::string_view text);

}  // namespace onlineupload
