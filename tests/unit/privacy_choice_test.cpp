// privacy_choice_test.cpp - a host's privacy text means the same to today's uploaders as to each
// service's classic one, and the three common words mean the same everywhere.
#include "core/privacy_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace onlineupload {
namespace {

struct PrivacyCase {
  std::u16string text;
  VideoPrivacy youTube, vimeo, dailymotion;
};

TEST(PrivacyChoiceTest, EachServiceKeepsItsClassicMeaningBesideTheCommonWords) {
  using enum VideoPrivacy;
  const PrivacyCase cases[] = {
      {u"public", Public, Public, Public},         {u"PUBLIC", Public, Public, Public},
      {u"unlisted", Unlisted, Unlisted, Unlisted}, {u"Unlisted", Unlisted, Unlisted, Unlisted},
      {u"private", Private, Private, Private},     {u"true", Private, Private, Private},
      {u"false", Public, Public, Public},          {u"", Public, Private, Public},
      {u"TRUE", Public, Private, Public},          {u"publicly", Public, Private, Public},
      {u"anybody", Public, Private, Public},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(YouTubePrivacy(c.text), c.youTube);
    EXPECT_EQ(VimeoPrivacy(c.text), c.vimeo);
    EXPECT_EQ(DailymotionPrivacy(c.text), c.dailymotion);
  }
}

}  // namespace
}  // namespace onlineupload
