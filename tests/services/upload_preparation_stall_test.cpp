// upload_preparation_stall_test.cpp - the calls Upload makes on the host's thread before the
// upload thread starts (token refresh, upload address, ticket) meet a service that takes the
// connection and never answers, not even the TLS handshake: Upload returns after about the stall
// time-out per call, not after the minute of the connect time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/abi_text.h"
#include "support/local_servers.h"
#include "support/loopback_listener.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/web_page.h"

namespace onlineupload {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Abi;
using testing::Utf8;
using testing::Wide;

struct Service {
  std::string name;
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
  bool signsInByTitle;
  std::string preparationHost;  // where Upload's own calls go
  int preparationCalls;
  std::u16string category;
};

class UploadPreparationStallTest : public testing::SandboxTest,
                                   public ::testing::WithParamInterface<Service> {};

TEST_P(UploadPreparationStallTest, UploadReturnsAfterTheStallTimeOfEachCall) {
  const Service& service = GetParam();
  testing::RecordingSink sink;
  IOnlineUploader* uploader = service.create(&sink);
  OU_WCHAR buffer[320] = {0};
  ASSERT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
  const std::string next = Sandbox().FollowConsent(Utf8(buffer), true);
  const std::string handed =
      service.signsInByTitle ? testing::PageTitle(testing::FetchPage(next).body) : next;
  int32_t signedIn = -1;
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(handed)), &signedIn), 1);
  ASSERT_EQ(signedIn, 1);

  testing::LoopbackListener silent;
  const std::string port = std::to_string(silent.Port());
  testing::ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO",
                                       service.preparationHost + ":443:127.0.0.1:" + port + "," +
                                           service.preparationHost + ":80:127.0.0.1:" + port + "," +
                                           Sandbox().ConnectToSetting());
  testing::ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "1000");
  testing::TemporaryDirectory files;
  const std::string path = files.WriteFile("clip.mp4", testing::RandomContent(1024, 5));
  const Clock::time_point start = Clock::now();
  uploader->Upload(u"Title", u"Description", u"tag", Abi(service.category), u"", Abi(Wide(path)));
  const Clock::duration took = Clock::now() - start;
  EXPECT_LT(took, service.preparationCalls * 1s + 3s);
  service.release(uploader);
}

INSTANTIATE_TEST_SUITE_P(
    Services, UploadPreparationStallTest,
    ::testing::Values(Service{"Dailymotion", CreateDailyMoUploader, ReleaseDailyMoUploader, false,
                              "api.dailymotion.com", 2, u"news"},
                      Service{"Vimeo", CreateVimeoUploader, ReleaseVimeoUploader, false,
                              "vimeo.com", 1, u""},
                      Service{"YouTube", CreateYouTubeUploader, ReleaseYouTubeUploader, true,
                              "accounts.google.com", 1, u"Travel"}),
    [](const ::testing::TestParamInfo<Service>& info) { return info.param.name; });

}  // namespace
}  // namespace onlineupload
