// current_rate_limit.cpp - how long a 429 of Vimeo's API asks a client to wait: Retry-After in
// seconds, else until X-RateLimit-Reset (an ISO 8601 UTC time).
#include "services/vimeo/current_rate_limit.h"

#include "net/session_dialect.h"

namespace onlineupload::vimeo {
namespace {

// The decimal number of exactly count digits at text[at].
std::optional<int64_t> Digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<int64_t> ParseIsoTime(std::string_view text) {
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second || text.size() < 20 ||
      text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      *second > 60)
    return std::nullopt;
  int64_t offset = 0;
  const std::string_view zone = text.substr(19);
  if (zone != "Z") {
    const auto zoneHours = Digits(zone, 1, 2), zoneMinutes = Digits(zone, 4, 2);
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
