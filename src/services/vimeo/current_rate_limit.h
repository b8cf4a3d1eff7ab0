// current_rate_limit.h - how long a 429 of Vimeo's API asks a client to wait: Retry-After in
// seconds, else until X-RateLimit-Reset (an ISO 8601 UTC time).
#pragma once

#include <cstdint>
#include <optional>

#include "net/service_call.h"

namespace onlineupload::vimeo {

inline constexpr const char* kRetryAfterHeader = "Retry-After";
inline constexpr const char* kRateLimitResetHeader = "X-RateLimit-Reset";
inline constexpr uint32_t kDefaultRateLimitWaitMs = 1000;  // neither header, or a past reset
inline constexpr uint32_t kLongestRateLimitWaitMs = 60000;

// The wait in milliseconds; nothing when the service asks for longer than the longest wait
// (the call then ends with its 429).
std::optional<uint32_t> RateLimitWaitMs(const ServiceAnswer& answer, int64_t nowUnixSeconds);

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM"/"-HH:MM".
std::optional<int64_t> ParseIsoTime(std::string_view text);

}  // namespace onlineupload::vimeo
