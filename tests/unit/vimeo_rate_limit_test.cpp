// vimeo_rate_limit_test.cpp - the wait a 429 of Vimeo's API names: Retry-After seconds, else the
// time X-RateLimit-Reset gives, within the longest wait an upload takes.
#include <gtest/gtest.h>

#include "services/vimeo/current_rate_limit.h"

namespace onlineupload::vimeo {
namespace {

constexpr int64_t kNow = 1798761600;  // 2027-01-01T00:00:00Z

TEST(VimeoRateLimitTest, TheWaitComesFromRetryAfterOrTheResetTime) {
  const struct {
    const char* name;
    std::map<std::string, std::string> headers;
    std::optional<uint32_t> waitMs;
  } cases[] = {
      {"neither", {}, 1000},
      {"seconds", {{"Retry-After", "7"}}, 7000},
      {"seconds before the reset",
       {{"Retry-After", "2"}, {"X-RateLimit-Reset", "2027-01-01T00:00:30Z"}},
       2000},
      {"reset in UTC", {{"X-RateLimit-Reset", "2027-01-01T00:00:30+00:00"}}, 30000},
      {"reset with an offset", {{"X-RateLimit-Reset", "2027-01-01T01:00:45+01:00"}}, 45000},
      {"reset passed", {{"X-RateLimit-Reset", "2026-12-31T23:59:00Z"}}, 1000},
      {"reset not a time", {{"X-RateLimit-Reset", "soon"}}, 1000},
      {"too long", {{"Retry-After", "61"}}, std::nullopt},
      {"reset too far", {{"X-RateLimit-Reset", "2027-01-01T00:05:00Z"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    ServiceAnswer answer;
    answer.statusCode = 429;
    answer.headers = c.headers;
    EXPECT_EQ(RateLimitWaitMs(answer, kNow), c.waitMs) << c.name;
  }
}

TEST(VimeoRateLimitTest, IsoTimesAreReadWithTheirZone) {
  EXPECT_EQ(ParseIsoTime("2027-01-01T00:00:00Z"), kNow);
  EXPECT_EQ(ParseIsoTime("2026-12-31T19:00:00-05:00"), kNow);
  EXPECT_EQ(ParseIsoTime("1970-01-01T00:00:00+00:00"), 0);
  EXPECT_EQ(ParseIsoTime("2024-02-29T12:00:00Z"), 1709208000);
  for (const char* bad : {"", "2027-01-01", "2027-01-01 00:00:00Z", "2027-13-01T00:00:00Z",
                          "2027-01-01T00:00:00", "2027-01-01T00:00:00+0000"})
    EXPECT_EQ(ParseIsoTime(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace onlineupload::vimeo
