// session_dialect_test.cpp - reading what upload sessions answer: Range, Retry-After, a JSON
// offset, and splitting a session's address.
#include "net/session_dialect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/google_session_dialect.h"
#include "net/graph_session_dialect.h"
#include "net/http_date.h"
#include "net/session_address.h"
#include "platform/clock.h"

namespace onlineupload {
namespace {

TEST(SessionDialectTest, RangeNamesTheOffsetAfterItsLastByte) {
  const struct {
    const char* range;
    std::optional<uint64_t> offset;
  } cases[] = {{"bytes=0-0", 1},
               {"bytes=0-1258291", 1258292},
               {"bytes=0-4294967295", 4294967296ull},
               {"bytes=5-9", std::nullopt},
               {"bytes=0-", std::nullopt},
               {"bytes=0-1x", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(OffsetAfterRange(c.range), c.offset) << c.range;
}

// Seconds, or a date counted from now (2015-10-21 07:28:00 UTC here).
TEST(SessionDialectTest, RetryAfterIsHonouredInSecondsOrAsADate) {
  platform::FixUnixSeconds(1445412480);
  const struct {
    const char* value;
    std::optional<uint32_t> milliseconds;
  } cases[] = {{"0", 0u},
               {"7", 7000u},
               {"3600", 3600000u},
               {"3601", 3600000u},
               {"99999999999999999", 3600000u},
               {"Wed, 21 Oct 2015 07:28:30 GMT", 30000u},
               {"Wed, 21 Oct 2015 08:28:00 GMT", 3600000u},
               {"Wed, 21 Oct 2015 09:00:00 GMT", 3600000u},
               {"Tue, 20 Oct 2015 07:28:00 GMT", 0u},
               {"Wed, 21 Foo 2015 07:28:30 GMT", std::nullopt},
               {"Wednesday, 21-Oct-15 07:28:30 GMT", std::nullopt},
               {"-1", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(RetryAfterMilliseconds(c.value), c.milliseconds) << c.value;
  platform::ReleaseUnixSeconds();
}

TEST(SessionDialectTest, HttpDatesNameTheirSecondSince1970) {
  const struct {
    const char* text;
    std::optional<int64_t> seconds;
  } cases[] = {{"Thu, 01 Jan 1970 00:00:00 GMT", 0},
               {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
               {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600},
               {"Sat, 01 Jan 2100 00:00:00 GMT", 4102444800},
               {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
               {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
               {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
}

TEST(SessionDialectTest, FileOffsetIsReadAsANumberOrANumberInQuotes) {
  const struct {
    const char* json;
    std::optional<uint64_t> offset;
  } cases[] = {{R"({"id":"upload:1","file_offset":3145728})", 3145728},
               {R"({"file_offset" : "42"})", 42},
               {R"({"file_offset":5000000000})", 5000000000ull},
               {R"({"name":"file_offset","file_offset":9})", 9},
               {R"({"h":"2:abc"})", std::nullopt},
               {R"({"file_offset":null})", std::nullopt},
               {R"({"file_offset":-1})", std::nullopt},
               {R"({"file_offset":"4x"})", std::nullopt}};
  for (const auto& c : cases) {
    const std::optional<platform::JsonValue> json = platform::ParseJson(c.json);
    ASSERT_TRUE(json) << c.json;
    EXPECT_EQ(GraphFileOffset(*json), c.offset) << c.json;
  }
}

TEST(SessionDialectTest, AnAddressIsSplitWithoutTouchingItsTarget) {
  const struct {
    const char* url;
    bool valid;
    bool secure;
    const char* host;
    uint16_t port;
    const char* target;
  } cases[] = {
      {"https://www.googleapis.com/upload/youtube/v3/videos?uploadType=resumable&upload_id=A%2Fb",
       true, true, "www.googleapis.com", 443,
       "/upload/youtube/v3/videos?uploadType=resumable&upload_id=A%2Fb"},
      {"http://files.tus.vimeo.com:8080/files/abc", true, false, "files.tus.vimeo.com", 8080,
       "/files/abc"},
      {"https://graph.facebook.com/v19.0/upload:MTph?sig=ARZ", true, true, "graph.facebook.com",
       443, "/v19.0/upload:MTph?sig=ARZ"},
      {"https://host.example?x=1", true, true, "host.example", 443, "/?x=1"},
      {"https://host.example", true, true, "host.example", 443, "/"},
      {"ftp://host.example/x", false, false, "", 0, ""},
      {"https://user@host.example/x", false, false, "", 0, ""},
      {"https://host.example:0/x", false, false, "", 0, ""},
      {"https://host.example:99999/x", false, false, "", 0, ""},
      {"https:///x", false, false, "", 0, ""},
  };
  for (const auto& c : cases) {
    const std::optional<SessionAddress> address = SplitSessionAddress(c.url);
    ASSERT_EQ(address.has_value(), c.valid) << c.url;
    if (!address) continue;
    EXPECT_EQ(address->secure, c.secure) << c.url;
    EXPECT_EQ(address->host, c.host) << c.url;
    EXPECT_EQ(address->port, c.port) << c.url;
    EXPECT_EQ(address->target, c.target) << c.url;
  }
}

}  // namespace
}  // namespace onlineupload
