// perform_upload_test.cpp - how an upload's end reads to the command: a page address is a
// publication; a file that reached the service with no page named, a failure or a cancellation
// is a failure with its exit code, never a success with an empty line.
#include <gtest/gtest.h>

#include <cstring>

#include "console_progress.h"
#include "failure.h"
#include "inert_uploader.h"
#include "operations.h"

namespace cli {
namespace {

// What the one fake uploader of a test answers.
struct FakeAnswers {
  OU_STATUS status = 0;
  int32_t httpStatus = -1;
  const char* response = "";
  std::u16string pageUrl;
};
FakeAnswers answers;

class FakeUploader final : public InertUploader {
 public:
  OU_FLAG OU_CALL Upload(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                         const OU_WCHAR*, const OU_WCHAR*) override {
    return 1;
  }
  int32_t OU_CALL GetUploadHttpStatus() override { return answers.httpStatus; }
  void OU_CALL GetResponse(char* buffer, uint32_t* size) override {
    const uint32_t length = static_cast<uint32_t>(std::strlen(answers.response));
    if (buffer == nullptr || *size == 0) {
      *size = length + 1;
      return;
    }
    std::memcpy(buffer, answers.response, std::min(length + 1, *size));
  }
  void OU_CALL GetVideoUrl(OU_WCHAR* buffer) override {  // nothing when there is no address
    if (!answers.pageUrl.empty())
      std::copy(answers.pageUrl.c_str(), answers.pageUrl.c_str() + answers.pageUrl.size() + 1,
                buffer);
  }
  OU_STATUS OU_CALL WaitForUpload() override { return answers.status; }
};

IOnlineUploader* CreateFake(UploadProgress*) { return new FakeUploader; }
void ReleaseFake(IOnlineUploader* uploader) { delete static_cast<FakeUploader*>(uploader); }

const ServiceInfo kFake = {.name = "fake",
                           .title = "Fake",
                           .create = CreateFake,
                           .release = ReleaseFake,
                           .redirectForm = RedirectForm::kAddress,
                           .bareAnswerPrefix = nullptr,
                           .keepsRefreshToken = false,
                           .categories = CategoryResult::kNone,
                           .limitsNeedSignIn = false,
                           .hasProfile = false,
                           .hasPlaylists = false,
                           .categoryRequired = false,
                           .uploadRefusal = "refused",
                           .privacyPublic = "",
                           .privacyPrivate = "",
                           .privacyUnlisted = nullptr};

TEST(PerformUpload, OnlyANamedPageIsAPublication) {
  const struct {
    FakeAnswers answers;
    int exitCode;      // kExitSuccess: published
    std::string said;  // the page address, or the start of the failure
  } cases[] = {
      {{0, 201, "<entry/>", u"http://example.com/watch?v=abc"},
       kExitSuccess,
       "http://example.com/watch?v=abc"},
      {{0, 201, "<entry>no id</entry>", u""},
       kExitFailure,
       "the file reached Fake (HTTP 201) but no video page was named; the service answered: "
       "<entry>no id</entry>"},
      {{0, 200, "", u""},
       kExitFailure,
       "the file reached Fake (HTTP 200) but no video page was named; the service answered: "
       "(empty)"},
      {{E_FAIL, 500, "oops", u""},
       kExitFailure,
       "the upload to Fake failed: the service call failed (E_FAIL, 0x80004005) (HTTP 500)"},
      // Today's APIs say why in JSON: the message reaches the user, on one line.
      {{E_FAIL, 400,
        R"({"error":{"code":400,"message":"The request metadata specifies an invalid video title.",)"
        R"("errors":[{"reason":"invalidTitle","domain":"youtube.video"}]}})",
        u""},
       kExitFailure,
       "the upload to Fake failed: the service call failed (E_FAIL, 0x80004005) (HTTP 400); Fake "
       "said: The request metadata specifies an invalid video title. (invalidTitle)"},
      {{static_cast<OU_STATUS>(0x80070005), 401,
        R"({"error":{"message":"Error validating access token","type":"OAuthException",)"
        R"("code":190,"fbtrace_id":"A1b"}})",
        u""},
       kExitFailure,
       "the upload to Fake failed: access was denied (the file may not be read, or the account "
       "may not do this) (ERROR_ACCESS_DENIED, 0x80070005) (HTTP 401); Fake said: Error "
       "validating access token (code 190)"},
      {{E_FAIL, 403,
        "{\"error\":\"Your quota is used up.\\n\\u001b[2J\",\"developer_message\":\"x\","
        "\"error_code\":4101}",
        u""},
       kExitFailure,
       "the upload to Fake failed: the service call failed (E_FAIL, 0x80004005) (HTTP 403); Fake "
       "said: Your quota is used up.  [2J (code 4101)"},
      {{E_UPLOAD_CANCELLED, -1, "", u""},
       kExitCancelled,
       "upload cancelled; nothing was published"},
  };
  for (const auto& c : cases) {
    answers = c.answers;
    ConsoleProgress progress(stderr);
    UploaderHandle uploader(kFake, progress, {});
    try {
      const UploadOutcome outcome = PerformUpload(uploader, progress, "clip.mp4", {});
      EXPECT_EQ(c.exitCode, kExitSuccess) << "published: " << c.said;
      EXPECT_EQ(outcome.pageUrl, c.said);
      EXPECT_EQ(outcome.videoId, "abc");
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.ExitCode(), c.exitCode) << c.said;
      EXPECT_EQ(failure.what(), c.said);
    }
  }
}

}  // namespace
}  // namespace cli
