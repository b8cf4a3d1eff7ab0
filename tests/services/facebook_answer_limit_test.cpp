// facebook_answer_limit_test.cpp - answers past the library's limit, through the exported
// interface: an upload answer ends the upload with the invalid-server-response status and no text,
// a token answer leaves the sign-in as it was, and the uploader goes on working.
#include <gtest/gtest.h>

#include <string>

#include "net/answer_limit.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

// The value does not fit a signed 32-bit integer, so the cast makes it negative; its low word
// 0x2F78 is the 12152 named beside it.
constexpr int32_t kInvalidResponseStatus = static_cast<int32_t>(0x80072F78u);  // 12152

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }

// The length counts the start text too: length 12 with a start of 10 characters adds 2 letters.
// The start must not be longer than the length, because the unsigned subtraction would wrap.
sandbox::Fault AnswerOfLength(size_t length, const std::string& start = "") {
  sandbox::Fault fault;
  fault.kind = sandbox::Fault::Kind::kStatus;
  fault.status = 200;
  fault.body = start + std::string(length - start.size(), 'a');
  return fault;
}

class FacebookAnswerLimitTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    uploader = CreateFacebookUploader(&sink);
    ASSERT_NE(uploader, nullptr);
    video = Wide(files.WriteFile("clip.mp4", "video bytes"));
  }
  // The uploader was given a pointer to the sink, so it is released here, while the sink member
  // still exists and the sandbox is still up.
  void TearDown() override {
    ReleaseFacebookUploader(uploader);
    SandboxTest::TearDown();
  }

  int32_t SignIn() {
    OU_WCHAR buffer[320];
    uploader->GetAuthorizeUrl(buffer);
    const std::string dialog = platform::ConvertWideToUtf8(buffer);
    const std::string redirect = Sandbox().FollowConsent(dialog, true);
    // Stays -1 if the uploader writes no outcome, which keeps that case apart from both 0 and 1.
    int32_t signedIn = -1;
    uploader->HandleRedirect(Wide(redirect).c_str(), &signedIn);
    return signedIn;
  }

  std::string AccessToken() {
    OU_WCHAR buffer[4096];
    uploader->GetAccessToken(buffer);
    return platform::ConvertWideToUtf8(buffer);
  }

  uint32_t ResponseSize() {
    uint32_t size = 0;
    // A null buffer asks for the size alone, and that size includes the terminating zero.
    uploader->GetResponse(nullptr, &size);
    return size;
  }

  testing::TemporaryDirectory files;
  testing::RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
  std::u16string video;
};

TEST_F(FacebookAnswerLimitTest, AnUploadAnswerPastTheLimitFailsTheUploadAndTheNextOneWorks) {
  ASSERT_EQ(SignIn(), 1);
  Sandbox().InjectFault("graph-video.facebook.com", "/me/videos",
                        AnswerOfLength(kAnswerLimit + 1, "{\"id\":\"1\","));
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", video.c_str()), 1);
  EXPECT_EQ(uploader->WaitForUpload(), kInvalidResponseStatus);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kInvalidResponseStatus});
  EXPECT_EQ(ResponseSize(), 1u) << "no text is kept, only the terminating zero is counted";
  // The buffer starts as "u", so an unchanged "u" afterwards proves that GetVideoUrl wrote
  // nothing.
  OU_WCHAR url[64] = {u'u', 0};
  uploader->GetVideoUrl(url);
  EXPECT_EQ(std::u16string(url), u"u") << "no address from an answer that was dropped";

  // No fault is injected again, so this upload should get the sandbox's own answer, with a status
  // of 0 and some text.
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", video.c_str()), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_GT(ResponseSize(), 1u);
}

TEST_F(FacebookAnswerLimitTest, ATokenAnswerPastTheLimitLeavesTheSignInAsItWas) {
  ASSERT_EQ(SignIn(), 1);
  const std::string token = AccessToken();
  ASSERT_FALSE(token.empty());
  // The oversized answer begins like a valid token answer, so keeping just its first part would
  // replace the token by X and fail the comparison below.
  Sandbox().InjectFault("graph.facebook.com", "/oauth/access_token",
                        AnswerOfLength(kAnswerLimit + 1, "access_token=X&expires=5183999&"));
  SignIn();
  EXPECT_EQ(AccessToken(), token);
}

}  // namespace
}  // namespace onlineupload
