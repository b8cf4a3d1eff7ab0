// text_forms_test.cpp - the command's small text forms: the progress line, rates, video ids from
// page addresses, statuses by name and number, and UTF-8 to the library's UTF-16 and back.
#include <gtest/gtest.h>

#include "console_progress.h"
#include "failure.h"
#include "json_line.h"
#include "operations.h"
#include "rate_text.h"
#include "status_text.h"
#include "wide_text.h"

namespace cli {
namespace {

TEST(TextForms, ProgressLineShowsPercentBytesRateAndTimeLeft) {
  EXPECT_EQ(ProgressLine({3145728, 10485760, 1048576, 7}, 10),
            " 30% [###       ]  3.0 MiB / 10.0 MiB  1.0 MiB/s  ETA 0:07");
  EXPECT_EQ(ProgressLine({10, 10, 0, 0}, 0), "100%  10 B / 10 B  0 B/s  ETA 0:00");
  EXPECT_EQ(ProgressLine({0, 0, 0, 3725}, 0), "100%  0 B / 0 B  0 B/s  ETA 1:02:05");
  EXPECT_EQ(ProgressLine({5, 10, std::nullopt, std::nullopt}, 4),
            " 50% [##  ]  5 B / 10 B  --  ETA --");
  EXPECT_EQ(ByteSize(1536), "1.5 KiB");
  EXPECT_EQ(ByteSize(5ull << 30), "5.0 GiB");
}

TEST(TextForms, RatesAreBytesKibibytesOrMebibytesASecond) {
  EXPECT_EQ(ParseRate(""), 0u);
  EXPECT_EQ(ParseRate("65536"), 65536u);
  EXPECT_EQ(ParseRate("500k"), 512000u);
  EXPECT_EQ(ParseRate("2M"), 2097152u);
  for (const char* bad : {"fast", "k", "0", "1.5M", "10G", "-1", "9999999999999"}) {
    try {
      ParseRate(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.ExitCode(), kExitUsage) << bad;
    }
  }
}

TEST(TextForms, VideoIdsComeFromEachServicesPageAddress) {
  EXPECT_EQ(VideoIdFromPage("http://www.youtube.com/watch?v=QqVW88hAEw-"), "QqVW88hAEw-");
  EXPECT_EQ(VideoIdFromPage("http://www.facebook.com/video/video.php?v=1934&x=1"), "1934");
  EXPECT_EQ(VideoIdFromPage("http://www.dailymotion.com/video/x04k7mk"), "x04k7mk");
  EXPECT_EQ(VideoIdFromPage("http://vimeo.com/55340323"), "55340323");
  EXPECT_EQ(VideoIdFromPage("https://www.facebook.com/1045/videos/9037/"), "9037");
  EXPECT_EQ(VideoIdFromPage("http://example.com/dev=1/42"), "42");
}

TEST(TextForms, StatusesNameTheirMeaningNameAndNumber) {
  EXPECT_EQ(DescribeStatus(static_cast<OU_STATUS>(0x80072EFD)),
            "cannot connect to upload host (ERROR_INTERNET_CANNOT_CONNECT, 0x80072EFD)");
  EXPECT_EQ(DescribeStatus(E_UPLOAD_CANCELLED),
            "the upload was cancelled (E_UPLOAD_CANCELLED, 0x80040301)");
  EXPECT_EQ(DescribeStatus(static_cast<OU_STATUS>(0x80070002)),
            "the file was not found (ERROR_FILE_NOT_FOUND, 0x80070002)");
  EXPECT_EQ(DescribeStatus(static_cast<OU_STATUS>(0x80070006)), "system error 6 (0x80070006)");
  EXPECT_EQ(DescribeStatus(static_cast<OU_STATUS>(0x12345678)), "unknown status (0x12345678)");
}

TEST(TextForms, JsonLinesEscapeEveryControlCharacter) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"a\xC2\x85"
       "b",
       R"({"t":"a\u0085b"})"},                                // NEL, a C1 control
      {"\xC2\x80\xC2\x9B[2J", R"({"t":"\u0080\u009b[2J"})"},  // C1 CSI clearing a terminal
      {"\x1B[31m\x7F", R"({"t":"\u001b[31m\u007f"})"},
      {"\xC2\xA0\xC3\xA9", "{\"t\":\"\xC2\xA0\xC3\xA9\"}"},  // no-break space and é stay
      {"\xFF", "{\"t\":\"\xEF\xBF\xBD\"}"},                  // not UTF-8: replaced, no failure
  };
  for (const auto& c : cases) EXPECT_EQ(JsonLine({{"t", c.text}}), c.line) << c.line;
}

TEST(TextForms, Utf8AndUtf16RoundTrip) {
  const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC";  // é, €, a clapper board
  const WideText wide = ToWide(text);
  ASSERT_EQ(wide.size(), 9u);
  EXPECT_EQ(wide[3], 0x00E9);
  EXPECT_EQ(wide[7], 0xD83C);  // a surrogate pair
  EXPECT_EQ(ToUtf8(wide), text);
  EXPECT_EQ(ToUtf8(ToWide("a\xFF"
                          "b\xC3")),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(ToWide("\xED\xA0\x80")), "\xEF\xBF\xBD");  // an encoded surrogate
  const OU_WCHAR lone[] = {u'x', 0xD800, u'y', 0};
  EXPECT_EQ(ToUtf8(lone), "x\xEF\xBF\xBDy");
  EXPECT_EQ(ToUtf8(static_cast<const OU_WCHAR*>(nullptr)), "");
}

}  // namespace
}  // namespace cli
