// hostile_values_test.cpp - the sandbox's hostile mode itself: what each variant carries, the
// --hostile text, and the pick of one variant per value handed out.
#include "sandbox/hostile_values.h"

#include <gtest/gtest.h>

#include <string>

namespace onlineupload::sandbox {
namespace {

TEST(HostileValuesTest, EachVariantKeepsItsBaseAndCarriesItsContent) {
  const struct {
    HostileVariant variant;
    std::string content;
  } cases[] = {
      {HostileVariant::kCrLfHeader, "\r\nX-Hostile: "},
      {HostileVariant::kLfHeader, "\nX-Hostile: "},
      {HostileVariant::kCrHeader, "\rX-Hostile: "},
      {HostileVariant::kQuotes, "\"'\""},
      {HostileVariant::kPathSegments, "/../.."},
      {HostileVariant::kQueryAndFragment, "?x=1&y=2#fragment"},
      {HostileVariant::kPercent, "%0D%0A"},
      {HostileVariant::kNul, std::string("\0X-Hostile: ", 12)},
      {HostileVariant::kHuge, std::string(kHostileHugeStart)},
  };
  ASSERT_EQ(std::size(cases), HostileVariantTable().size());
  for (const auto& c : cases) {
    const std::string value = MakeHostile(c.variant, "base");
    EXPECT_NE(value.find("base"), std::string::npos) << HostileVariantNameOf(c.variant);
    EXPECT_NE(value.find(c.content), std::string::npos) << HostileVariantNameOf(c.variant);
  }
  EXPECT_EQ(MakeHostile(HostileVariant::kHuge, "base").size(), 4 + kHostileHugeLength);
  EXPECT_EQ(MakeHostileAddress(HostileVariant::kPathSegments, "http://h/upload?uuid=1"),
            "http://h/upload/../h/../..?uuid=1");
  EXPECT_EQ(MakeHostileAddress(HostileVariant::kQuotes, "http://h/files/a.mp4"),
            "http://h/files/a.mp4/h\"'\"");
}

TEST(HostileValuesTest, TheProgramTakesAllOrAListOfNames) {
  EXPECT_EQ(ParseHostileMode("all")->variants.size(), HostileVariantTable().size());
  const auto two = ParseHostileMode("crlf-header,huge");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->variants,
            (std::vector<HostileVariant>{HostileVariant::kCrLfHeader, HostileVariant::kHuge}));
  EXPECT_FALSE(ParseHostileMode("crlf-header,bogus"));
  EXPECT_FALSE(ParseHostileMode(""));
}

TEST(HostileValuesTest, EachValueOfAKindTakesTheNextVariant) {
  HostileValues hostile;
  EXPECT_EQ(hostile.Apply("dailymotion.access_token", "a"), "a");  // the normal mode

  hostile.SetMode({{HostileVariant::kQuotes, HostileVariant::kPathSegments}, {}});
  EXPECT_EQ(hostile.Apply("dailymotion.access_token", "a"), "a\"'\"");
  EXPECT_EQ(hostile.Apply("dailymotion.access_token", "b"), "../b/../..");
  EXPECT_EQ(hostile.Apply("dailymotion.access_token", "c"), "c\"'\"");
  EXPECT_EQ(hostile.Apply("youtube.video_id", "d"), "d\"'\"");      // each kind from the first
  EXPECT_EQ(hostile.Apply("dailymotion.upload_ticket", "e"), "e");  // not one sent back
  EXPECT_EQ(hostile.BaseOf("dailymotion.access_token", "../b/../.."), "b");
  EXPECT_EQ(hostile.HandedOut().size(), 4u);

  hostile.SetMode({{HostileVariant::kQuotes}, {"youtube.video_id"}});
  EXPECT_TRUE(hostile.HandedOut().empty());
  EXPECT_EQ(hostile.Apply("dailymotion.access_token", "f"), "f");  // not one of the mode's kinds
  EXPECT_EQ(hostile.Apply("youtube.video_id", "g"), "g\"'\"");
}

}  // namespace
}  // namespace onlineupload::sandbox
