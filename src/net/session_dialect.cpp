// session_dialect.cpp - what the answers of every kind of upload session have in common.
#include "net/session_dialect.h"

#include <algorithm>

#include "net/google_session_dialect.h"
#include "net/graph_session_dialect.h"
#include "net/http_date.h"
#include "net/tus_session_dialect.h"
#include "platform/clock.h"

namespace onlineupload {

std::optional<std::string> SessionAnswer::Header(std::string_view name) const {
  std::string value;
  if (http == nullptr || !http->QueryHeader(name, value)) return std::nullopt;
  return value;
}

std::unique_ptr<SessionDialectRules> MakeSessionDialect(SessionDialect dialect) {
  switch (dialect) {
    case SessionDialect::kTus:
      return std::make_unique<TusSessionDialect>();
    case SessionDialect::kGraph:
      return std::make_unique<GraphSessionDialect>();
    case SessionDialect::kGoogle:
      break;
  }
  return std::make_unique<GoogleSessionDialect>();
}

std::optional<uint64_t> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::optional<uint32_t> RetryAfterMilliseconds(std::string_view value) {
  constexpr int64_t kLongestHonoured = 3600;  // seconds: a longer wait is cut to an hour
  std::optional<int64_t> seconds;
  if (const std::optional<uint64_t> delay = ParseDecimal(value)) {
    seconds = static_cast<int64_t>(std::min<uint64_t>(*delay, kLongestHonoured));
  } else if (const std::optional<int64_t> date = ParseHttpDate(value)) {
    seconds = std::clamp<int64_t>(*date - platform::UnixSeconds(), 0, kLongestHonoured);
  }
  if (!seconds) return std::nullopt;
  return static_cast<uint32_t>(*seconds * 1000);
}

SessionReply ClassifyAnswer(const SessionDialectRules& rules, const SessionAnswer& answer,
                            uint64_t total) {
  const uint32_t status = answer.status;
  SessionReply reply;
  if (status >= 200 && status < 400) return rules.Interpret(answer, total);
  if (status >= 500 || status == 408 || status == 429 || rules.TransientRefusal(answer)) {
    reply.kind = SessionReply::Kind::kRetry;
    if (std::optional<std::string> wait = answer.Header("Retry-After"))
      reply.retryAfterMs = RetryAfterMilliseconds(*wait);
  } else if (status == 409) {
    reply.kind = SessionReply::Kind::kResync;
  } else if (status == 404 || status == 410) {
    reply.kind = SessionReply::Kind::kGone;
  } else if (status == 401 || rules.ExpiredRefusal(answer)) {
    reply.kind = SessionReply::Kind::kExpired;
  }
  return reply;
}

}  // namespace onlineupload
