// uploader_fixed_answers_test.cpp - what each uploader answers before any sign-in or upload, and
// the operations a service does not offer, through the exported create functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "onlineupload/onlineupload.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace {

using onlineupload::testing::RecordingSink;

struct Service {
  const char* name;
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
};

const Service kServices[] = {
    {"Dailymotion", CreateDailyMoUploader, ReleaseDailyMoUploader},
    {"Facebook", CreateFacebookUploader, ReleaseFacebookUploader},
    {"Vimeo", CreateVimeoUploader, ReleaseVimeoUploader},
    {"YouTube", CreateYouTubeUploader, ReleaseYouTubeUploader},
};

class UploaderTest : public ::testing::TestWithParam<Service> {
 protected:
  void SetUp() override { uploader = GetParam().create(&sink); }
  void TearDown() override { GetParam().release(uploader); }
  std::string Name() const { return GetParam().name; }

  // Every connection goes to a closed local port: an uploader that asks its service fails at
  // once and nothing leaves the machine.
  onlineupload::testing::ScopedEnvironment noNetwork{"ONLINEUPLOAD_CONNECT_TO", "::127.0.0.1:1"};
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

std::u16string Text(const OU_WCHAR* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

TEST_P(UploaderTest, ReleaseIgnoresNull) {
  ASSERT_NE(uploader, nullptr);
  GetParam().release(nullptr);
}

TEST_P(UploaderTest, BeforeAnyUploadNothingIsReported) {
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), -1);

  char buffer[8] = "xxxxxxx";
  uint32_t size = sizeof buffer;
  uploader->GetResponse(buffer, &size);
  if (Name() == "Vimeo") {
    // Vimeo reads its own completion answer: an empty text.
    EXPECT_EQ(buffer[0], 0);
    uint32_t needed = 0;
    uploader->GetResponse(nullptr, &needed);
    EXPECT_EQ(needed, 1u);
  } else {
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(size, sizeof buffer);
  }
  uploader->GetResponse(buffer, nullptr);  // no size pointer: nothing happens

  OU_WCHAR url[16] = {u'k', 0};
  uploader->GetVideoUrl(url);
  // Dailymotion and YouTube write the empty text of their missing video address.
  EXPECT_EQ(Text(url), Name() == "Dailymotion" || Name() == "YouTube" ? u"" : u"k");
  EXPECT_EQ(uploader->GetAuthorizeUrl(nullptr), 0);
  int32_t signedIn = 7;
  EXPECT_EQ(uploader->HandleRedirect(nullptr, &signedIn), 0);
  EXPECT_EQ(signedIn, 7);
}

TEST_P(UploaderTest, OfferedAndFixedAnswers) {
  struct Expected {
    double maxBytes, maxSeconds;
    int32_t limitsFlag, refreshFlag, loadCategories, categoryCount, categoryIdAtCount,
        accessTokenFlag;
    bool scopeIsNull, refreshTokenIsNull;
  };
  const Expected dailymotion{2147483648.0, 1200.0, 1, 0, E_FAIL, 0, E_FAIL, 1, false, false};
  const Expected facebook{-1, -1, 0, 0, E_FAIL, 0, E_FAIL, 1, true, true};
  const Expected vimeo{-1, -1, 0, 1, 0, 0, 0, 0, false, false};
  const Expected youtube{0.0, 0.0, 1, 0, 0, 0, E_FAIL, 1, true, false};
  const Expected& e = Name() == "Dailymotion" ? dailymotion
                      : Name() == "Facebook"  ? facebook
                      : Name() == "Vimeo"     ? vimeo
                                              : youtube;

  // Facebook asks the service for its limits (covered against the sandbox).
  if (Name() != "Facebook") {
    double maxBytes = -1, maxSeconds = -1;
    EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), e.limitsFlag);
    EXPECT_EQ(maxBytes, e.maxBytes);
    EXPECT_EQ(maxSeconds, e.maxSeconds);
  }

  EXPECT_EQ(uploader->SetRefreshToken(u"stored"), e.refreshFlag);
  EXPECT_EQ(uploader->LoadCategories(), e.loadCategories);
  EXPECT_EQ(uploader->GetCategoryCount(), e.categoryCount);
  OU_WCHAR category[4096] = {u'z', 0};
  EXPECT_EQ(uploader->GetCategoryId(0, category), e.categoryIdAtCount);
  EXPECT_EQ(uploader->GetCategoryName(0, category), e.categoryIdAtCount);
  EXPECT_EQ(Text(category), u"z");

  EXPECT_EQ(uploader->GetGrantedScope() == nullptr, e.scopeIsNull);
  if (!e.scopeIsNull) {
    EXPECT_EQ(Text(uploader->GetGrantedScope()), u"");
  }
  EXPECT_EQ(uploader->GetRefreshToken() == nullptr, e.refreshTokenIsNull);
  if (!e.refreshTokenIsNull) {
    // Dailymotion and YouTube keep the token they were given, also when it could not be used.
    EXPECT_EQ(Text(uploader->GetRefreshToken()),
              Name() == "Dailymotion" || Name() == "YouTube" ? u"stored" : u"");
  }

  OU_WCHAR token[64] = {u'q', 0};
  EXPECT_EQ(uploader->GetAccessToken(token), e.accessTokenFlag);
  EXPECT_EQ(Text(token), e.accessTokenFlag ? u"" : u"q");

  OU_WCHAR name[16] = {u'n', 0};
  EXPECT_EQ(uploader->GetUserName(name), 0);
  EXPECT_EQ(uploader->GetDisplayName(name), 0);
  EXPECT_EQ(Text(name), u"n");
  const OU_WCHAR* playlist = nullptr;
  EXPECT_EQ(uploader->CreatePlaylist(u"t", u"d", &playlist), 0);
  EXPECT_EQ(uploader->AddToPlaylist(u"v", u"p"), 0);
  uploader->SetReservedOption(5);
  EXPECT_EQ(uploader->GetTokenLifetime(u"token"), -1);
}

INSTANTIATE_TEST_SUITE_P(AllServices, UploaderTest, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
