// json_scraper_test.cpp - which occurrence the JSON scrapers find and how they read the value.
#include "util/json_scraper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/locale_guard.h"
#include "util/narrow_search.h"

namespace onlineupload {
namespace {

using StringScraper = int32_t (*)(std::string_view, std::string_view, std::string&);
using NumberScraper = int32_t (*)(std::string_view, std::string_view, int32_t&);

struct StringCase {
  const char* name;
  StringScraper scraper;
  std::string json;
  std::string key;
  bool found;
  std::string value;
};

TEST(JsonScraperTest, StringForms) {
  const std::vector<StringCase> cases = {
      {"plain", ScrapeJsonString, R"({"access_token":"abc.123","x":1})", "access_token", true,
       "abc.123"},
      {"suffix key found first", ScrapeJsonString, R"({"video_id":"x1","id":"x2"})", "id", true,
       "x1"},
      {"first match anywhere, nested too", ScrapeJsonString, R"({"a":{"url":"in"},"url":"out"})",
       "url", true, "in"},
      {"escaped quote ends the value", ScrapeJsonString, R"({"title":"say \"hi\"","n":1})", "title",
       true, R"(say \)"},
      {"escapes stay raw", ScrapeJsonString, R"({"url":"http:\/\/x\u0041"})", "url", true,
       R"(http:\/\/x\u0041)"},
      {"empty value", ScrapeJsonString, R"({"id":""})", "id", true, ""},
      {"number is no string", ScrapeJsonString, R"({"id":5})", "id", false, ""},
      {"null is no string", ScrapeJsonString, R"({"id":null})", "id", false, ""},
      {"search goes on to a later string", ScrapeJsonString, R"({"id":5,"o":{"id":"s"}})", "id",
       true, "s"},
      {"compact does not find spaced", ScrapeJsonString, R"({"id" : "abc"})", "id", false, ""},
      {"missing key", ScrapeJsonString, R"({"other":"abc"})", "id", false, ""},
      {"no closing quote", ScrapeJsonString, R"({"id":"abc)", "id", false, ""},
      {"pattern at the very end", ScrapeJsonString, R"({"id":")", "id", false, ""},
      {"spaced", ScrapeJsonStringSpaced, "{\n  \"refresh_token\" : \"1/xyz\",\n}", "refresh_token",
       true, "1/xyz"},
      {"spaced does not find compact", ScrapeJsonStringSpaced, R"({"id":"abc"})", "id", false, ""},
      {"UTF-8 value returned as bytes", ScrapeJsonString, "{\"t\":\"caf\xC3\xA9\"}", "t", true,
       "caf\xC3\xA9"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "previous";
    EXPECT_EQ(c.scraper(c.json, c.key, out), c.found ? 1 : 0);
    EXPECT_EQ(out, c.found ? c.value : "previous") << "failure leaves out untouched";
  }
}

struct NumberCase {
  const char* name;
  NumberScraper scraper;
  std::string json;
  std::string key;
  bool found;
  int32_t value;
};

TEST(JsonScraperTest, NumberForms) {
  const std::vector<NumberCase> cases = {
      {"followed by a brace", ScrapeJsonNumber, R"({"size":123})", "size", true, 123},
      {"followed by a comma", ScrapeJsonNumber, R"({"size":123,"b":4})", "size", true, 123},
      {"nearer of comma and brace", ScrapeJsonNumber, R"({"o":{"size":9},"x":1})", "size", true, 9},
      {"last thing in the text", ScrapeJsonNumber, R"("size":123)", "size", false, 0},
      {"negative", ScrapeJsonNumber, R"({"n":-42})", "n", true, -42},
      {"plus sign", ScrapeJsonNumber, R"({"n":+42})", "n", true, 42},
      {"leading spaces", ScrapeJsonNumber, R"({"n":   42})", "n", true, 42},
      {"trailing space", ScrapeJsonNumber, R"({"n":42 })", "n", true, 42},
      {"digits stop at other characters", ScrapeJsonNumber, R"({"n":12.9})", "n", true, 12},
      {"quoted number reads as 0", ScrapeJsonNumber, R"({"n":"12"})", "n", true, 0},
      {"largest", ScrapeJsonNumber, R"({"n":2147483647})", "n", true, 2147483647},
      {"clamped above", ScrapeJsonNumber, R"({"n":2147483648})", "n", true, 2147483647},
      {"far above", ScrapeJsonNumber, R"({"n":99999999999999999999999})", "n", true, 2147483647},
      {"smallest", ScrapeJsonNumber, R"({"n":-2147483648})", "n", true, -2147483647 - 1},
      {"clamped below", ScrapeJsonNumber, R"({"n":-2147483649})", "n", true, -2147483647 - 1},
      {"suffix key", ScrapeJsonNumber, R"({"max_size":7,"size":8})", "size", true, 7},
      {"compact reads a spaced value too", ScrapeJsonNumber, R"({"expires_in": 3600})",
       "expires_in", true, 3600},
      {"spaced", ScrapeJsonNumberSpaced, "{\n  \"expires_in\": 3600,\n}", "expires_in", true, 3600},
      {"spaced does not find compact", ScrapeJsonNumberSpaced, R"({"expires_in":3600})",
       "expires_in", false, 0},
      {"missing key", ScrapeJsonNumber, R"({"a":1})", "b", false, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t out = 555;
    EXPECT_EQ(c.scraper(c.json, c.key, out), c.found ? 1 : 0);
    EXPECT_EQ(out, c.found ? c.value : 555) << "failure leaves out untouched";
  }
}

// In UTF-8 a byte inside a character never starts a match; in the "C" locale every byte is a
// character of its own.
TEST(JsonScraperTest, SearchStepsOverWholeCharactersOfTheThreadCodePage) {
  const std::string text = "caf\xC3\xA9\xA9x";
  {
    testing::LocaleGuard utf8("C.UTF-8");
    ASSERT_TRUE(utf8.Active());
    EXPECT_EQ(FindNarrow(text, "\xA9"), 5u) << "the lone byte after the character, not inside it";
    EXPECT_EQ(FindNarrow(text, "\xA9x"), 5u);
  }
  {
    testing::LocaleGuard c("C");
    ASSERT_TRUE(c.Active());
    EXPECT_EQ(FindNarrow(text, "\xA9"), 4u);
  }
  EXPECT_EQ(FindNarrow("abcabc", "bc", 2), 4u);
  EXPECT_EQ(FindNarrow("abc", ""), 0u);
  EXPECT_EQ(FindNarrow("abc", "abcd"), std::string_view::npos);
}

}  // namespace
}  // namespace onlineupload
