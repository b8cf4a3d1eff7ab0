// current_rate_limit.cpp - how long a 429 of Vimeo's API asks a client to wait: Retry-After in
// seconds, else until X-RateLimit-Reset (an ISO 8601 UTC time).
#include "services/vimeo/current_rate_limit.h"

#include "net/calendar_digits.h"
#include "net/session_dialect.h"

namespace onlineupload::vimeo {

std::optional<int64_t> ParseIsoTime(std::string_view text) {
  const auto year = FixedDigits(text, 0, 4), month = FixedDigits(text, 5, 2),
             day = FixedDigits(text, 8, 2);
  const auto hour = FixedDigits(text, 11, 2), minute = FixedDigits(text, 14, 2),
             second = FixedDigits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second || text.size() < 20 ||
      text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      *second > 60)
    return std::nullopt;
  int64_t offset = 0;
  const std::string_view zone = text.substr(19);
  if (zone != "Z") {
    const auto zoneHours = FixedDigits(zone, 1, 2), zoneMinutes = FixedDigits(zone, 4, 2);
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !zoneHours ||
        !zoneMinutes)
      return std::nullopt;
    offset = (*zoneHours * 60 + *zoneMinutes) * 60 * (zone[0] == '+' ? 1 : -1);
  }
  return DaysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second -
         offset;
}

std::optional<uint32_t> RateLimitWaitMs(const ServiceAnswer& answer, int64_t nowUnixSeconds) {
  uint64_t waitMs = kDefaultRateLimitWaitMs;
  const auto retryAfter = answer.headers.find(kRetryAfterHeader);
  const auto reset = answer.headers.find(kRateLimitResetHeader);
  if (retryAfter != answer.headers.end()) {
    const std::optional<uint32_t> given = RetryAfterMilliseconds(retryAfter->second);
    if (given) waitMs = *given;
  } else if (reset != answer.headers.end()) {
    const std::optional<int64_t> at = ParseIsoTime(reset->second);
    if (at && *at > nowUnixSeconds) waitMs = static_cast<uint64_t>(*at - nowUnixSeconds) * 1000;
  }
  if (waitMs > kLongestRateLimitWaitMs) return std::nullopt;
  return static_cast<uint32_t>(waitMs);
}

}  // namespace onlineupload::vimeo
