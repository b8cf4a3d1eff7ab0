// release_test.cpp - releasing an uploader whose upload runs: every service gives the upload up at
// once, whatever the peer does, and the host hears of the cancellation once; what the host meets
// from inside OnUploadComplete, and an upload whose thread cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/abi_text.h"
#include "support/local_servers.h"
#include "support/loopback_listener.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/refused_thread_starts.h"
#include "support/sandbox_fixture.h"
#include "support/scoped_variable.h"
#include "support/web_page.h"

namespace onlineupload {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Abi;
using testing::RecordingSink;
using testing::Utf8;
using testing::Wide;

// What a release "at once" must beat: the stall time-out (60 s by default) that would otherwise
// end the upload. Well under it, and far above what a release takes on an idle machine (a few
// milliseconds), so a machine loaded by the whole suite does not fail the check.
constexpr auto kAtOnce = 5s;

struct Service {
  std::string name;
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
  bool signsInByTitle;     // YouTube: the host hands over the result page's title
  std::string uploadHost;  // where the file goes, and the path the post takes
  std::string uploadPath;
  std::string finishHost;  // the calls that finish the publication after the transfer
  std::string finishPath;  // (empty: the transfer is the whole publication)
  std::u16string category;
};

// Dailymotion's uploader on today's API: the generation is chosen when the uploader is made.
IOnlineUploader* CreateTodaysDailyMoUploader(UploadProgress* sink) {
  testing::ScopedVariable current("ONLINEUPLOAD_API_DAILYMOTION", "current");
  return CreateDailyMoUploader(sink);
}

const std::vector<Service>& Services() {
  static const std::vector<Service> services = {
      {"Dailymotion", CreateDailyMoUploader, ReleaseDailyMoUploader, false,
       "upload.dailymotion.com", "/upload", "api.dailymotion.com", "/videos", u"news"},
      {"DailymotionToday", CreateTodaysDailyMoUploader, ReleaseDailyMoUploader, false,
       "upload.dailymotion.com", "/upload", "api.dailymotion.com", "/me/videos", u"news"},
      {"Facebook", CreateFacebookUploader, ReleaseFacebookUploader, false,
       "graph-video.facebook.com", "/me/videos", "", "", u""},
      {"Vimeo", CreateVimeoUploader, ReleaseVimeoUploader, false, "upload.vimeo.com", "/upload",
       "vimeo.com", "/api/rest/v2/", u""},
      {"YouTube", CreateYouTubeUploader, ReleaseYouTubeUploader, true, "uploads.gdata.youtube.com",
       "/feeds/api", "", "", u"Travel"},
  };
  return services;
}

std::string ServiceName(const ::testing::TestParamInfo<Service>& info) { return info.param.name; }

sandbox::Fault Stall() {
  sandbox::Fault fault;
  fault.kind = sandbox::Fault::Kind::kStall;
  fault.bytes = 64 * 1024;
  return fault;
}

sandbox::Fault AnswerAfter(std::chrono::milliseconds wait) {
  sandbox::Fault fault;
  fault.kind = sandbox::Fault::Kind::kDelay;
  fault.milliseconds = static_cast<uint32_t>(wait.count());
  return fault;
}

// A sink that runs a step of the host's inside OnUploadComplete, after recording it.
class HostSink : public RecordingSink {
 public:
  std::function<void()> onComplete;
  void OnUploadComplete(OU_STATUS result) override {
    RecordingSink::OnUploadComplete(result);
    if (onComplete) onComplete();
  }
};

class ReleaseTest : public testing::SandboxTest, public ::testing::WithParamInterface<Service> {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    uploader = GetParam().create(&sink);
    ASSERT_NE(uploader, nullptr);
  }
  void TearDown() override {
    if (uploader != nullptr) GetParam().release(uploader);
    SandboxTest::TearDown();
  }

  void SignIn() {
    OU_WCHAR buffer[320] = {0};
    ASSERT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    const std::string next = Sandbox().FollowConsent(Utf8(buffer), true);
    ASSERT_FALSE(next.empty());
    const std::string handed =
        GetParam().signsInByTitle ? testing::PageTitle(testing::FetchPage(next).body) : next;
    int32_t signedIn = -1;
    ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(handed)), &signedIn), 1);
    ASSERT_EQ(signedIn, 1);
  }

  void StartUpload(size_t bytes) {
    const std::string path = files.WriteFile("clip.mp4", testing::RandomContent(bytes, 7));
    ASSERT_EQ(uploader->Upload(u"Title", u"Description", u"tag", Abi(GetParam().category), u"",
                               Abi(Wide(path))),
              1);
  }

  // Releases the uploader and returns how long the release took.
  Clock::duration Release() {
    const Clock::time_point start = Clock::now();
    GetParam().release(uploader);
    uploader = nullptr;
    return Clock::now() - start;
  }

  void WaitForProgress() {
    const Clock::time_point deadline = Clock::now() + 10s;
    while (sink.Progress().empty() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(sink.Progress().empty());
  }

  std::vector<sandbox::Request> FinishingCalls() {
    std::vector<sandbox::Request> found;
    if (GetParam().finishHost.empty()) return found;
    for (sandbox::Request& request : Sandbox().RequestsTo(GetParam().finishHost)) {
      if (request.path.starts_with(GetParam().finishPath)) found.push_back(std::move(request));
    }
    return found;
  }

  // Starts an upload that the peer stalls with fault, releases the uploader well inside the
  // stall and checks that the release ended it at once.
  void ReleaseInsideStall(const sandbox::Fault& fault, size_t bytes) {
    SignIn();
    Sandbox().InjectFault(GetParam().uploadHost, GetParam().uploadPath, fault, 1);
    StartUpload(bytes);
    const size_t callsBefore = FinishingCalls().size();
    WaitForProgress();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(sink.CompletionResults().empty());

    EXPECT_LT(Release(), kAtOnce);
    EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{E_UPLOAD_CANCELLED});
    EXPECT_EQ(FinishingCalls().size(), callsBefore) << "the publication went on after the release";
  }

  HostSink sink;
  IOnlineUploader* uploader = nullptr;
  testing::TemporaryDirectory files;
};

// The peer stops reading the body, or takes it all and never answers; with the default stall
// time-out of a minute, only the release can end the wait.
TEST_P(ReleaseTest, ReleaseDuringAStalledBodyEndsTheUploadAtOnce) {
  ReleaseInsideStall(Stall(), 4u << 20);
}

TEST_P(ReleaseTest, ReleaseWhileTheAnswerIsWithheldEndsTheUploadAtOnce) {
  ReleaseInsideStall(AnswerAfter(120s), 64 * 1024);
}

// Released while the call that finishes the publication waits for a silent service: that call
// ends, the ones after it never go out, and the host hears of the cancellation.
class ReleaseDuringPublicationTest : public ReleaseTest {};

TEST_P(ReleaseDuringPublicationTest, ReleaseDuringAStalledPublicationCallSkipsTheRest) {
  SignIn();
  StartUpload(64 * 1024);  // the upload's own preparation calls are done once Upload returns
  Sandbox().InjectFault(GetParam().finishHost, GetParam().finishPath, AnswerAfter(120s), 1);
  const size_t before = FinishingCalls().size();
  const Clock::time_point deadline = Clock::now() + 10s;
  while (FinishingCalls().size() == before && Clock::now() < deadline)
    std::this_thread::sleep_for(2ms);
  ASSERT_EQ(FinishingCalls().size(), before + 1);
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(sink.CompletionResults().empty());

  EXPECT_LT(Release(), kAtOnce);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{E_UPLOAD_CANCELLED});
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(FinishingCalls().size(), before + 1) << "a call after the release went out";
}

// A host may release its uploader from inside OnUploadComplete: the release returns at once and
// the upload thread ends by itself (the address sanitizer sees any use of the freed uploader).
TEST_P(ReleaseTest, ReleaseFromInsideOnUploadCompleteReturns) {
  SignIn();
  std::mutex mutex;
  std::condition_variable released;
  bool done = false;
  sink.onComplete = [&] {
    GetParam().release(uploader);
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    released.notify_all();
  };
  StartUpload(64 * 1024);
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(released.wait_for(lock, 20s, [&] { return done; }));
  uploader = nullptr;
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
}

// Once the host has heard of the end, the next upload may start, even while the host's callback
// has not returned yet, and from inside it.
TEST_P(ReleaseTest, TheNextUploadStartsAsSoonAsTheHostHeardOfTheEnd) {
  SignIn();
  std::mutex mutex;
  std::condition_variable heard;
  int completions = 0;
  OU_FLAG startedInside = -1;
  const std::string path = files.WriteFile("next.mp4", testing::RandomContent(32 * 1024, 9));
  sink.onComplete = [&] {
    int heardSoFar = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      heardSoFar = ++completions;
      heard.notify_all();
    }
    if (heardSoFar == 2) {
      const OU_FLAG started =
          uploader->Upload(u"Third", u"", u"", Abi(GetParam().category), u"", Abi(Wide(path)));
      std::lock_guard<std::mutex> lock(mutex);
      startedInside = started;
      heard.notify_all();
    }
    std::this_thread::sleep_for(200ms);  // the callback is slow to return
  };
  StartUpload(32 * 1024);
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(heard.wait_for(lock, 20s, [&] { return completions == 1; }));
  }
  EXPECT_EQ(uploader->Upload(u"Second", u"", u"", Abi(GetParam().category), u"", Abi(Wide(path))),
            1);
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(heard.wait_for(lock, 20s, [&] { return completions == 3 && startedInside != -1; }));
    EXPECT_EQ(startedInside, 1);
  }
  EXPECT_EQ(sink.CompletionResults(), (std::vector<int32_t>{0, 0, 0}));
}

// Waiting from inside OnUploadComplete, on the upload thread itself, gives the status the host
// is being told, whatever it is.
TEST_P(ReleaseTest, AWaitFromInsideOnUploadCompleteGivesTheUploadsStatus) {
  // Today's uploaders try a dropped transfer again; one try lets the drop end the upload.
  testing::ScopedVariable oneTry("ONLINEUPLOAD_UPLOAD_TRIES", "1");
  SignIn();
  sandbox::Fault drop;
  drop.kind = sandbox::Fault::Kind::kDropAfterBytes;
  drop.bytes = 1000;
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"succeeded", [] {}},
      {"the connection drops",
       [&] { Sandbox().InjectFault(GetParam().uploadHost, GetParam().uploadPath, drop); }},
      {"the host cancels", [&] { sink.CancelAtQuestion(sink.CancelQuestions() + 1); }},
  };
  std::vector<int32_t> waitedInside;
  sink.onComplete = [&] { waitedInside.push_back(uploader->WaitForUpload()); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    StartUpload(64 * 1024);
    const int32_t status = uploader->WaitForUpload();
    sink.CancelAtQuestion(0);
    const std::vector<int32_t> completions = sink.CompletionResults();
    ASSERT_FALSE(completions.empty());
    EXPECT_EQ(completions.back(), status);
    ASSERT_EQ(waitedInside.size(), completions.size());
    EXPECT_EQ(waitedInside.back(), status);
  }
  const std::vector<int32_t> completions = sink.CompletionResults();
  ASSERT_EQ(completions.size(), 3u);
  EXPECT_EQ(completions[0], 0);
  EXPECT_LT(completions[1], 0);
  EXPECT_NE(completions[1], E_UPLOAD_CANCELLED);
  EXPECT_EQ(completions[2], E_UPLOAD_CANCELLED);
}

// Without a thread there is no upload: Upload answers 0 and no completion will come; the next
// upload works.
TEST_P(ReleaseTest, AnUploadWhoseThreadCannotStartIsRefused) {
  SignIn();
  const std::string path = files.WriteFile("clip.mp4", testing::RandomContent(1024, 7));
  {
    testing::RefusedThreadStarts noThreads;
    EXPECT_EQ(uploader->Upload(u"Title", u"", u"", Abi(GetParam().category), u"", Abi(Wide(path))),
              0);
  }
  EXPECT_EQ(uploader->WaitForUpload(), static_cast<int32_t>(0x80004005u));
  EXPECT_TRUE(sink.CompletionResults().empty());
  EXPECT_TRUE(Sandbox().RequestsTo(GetParam().uploadHost).empty()) << "no file went out";
  StartUpload(1024);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
}

INSTANTIATE_TEST_SUITE_P(EveryService, ReleaseTest, ::testing::ValuesIn(Services()), ServiceName);

// The services whose publication goes on after the transfer with calls of their own.
std::vector<Service> ServicesThatFinishWithCalls() {
  std::vector<Service> found;
  for (const Service& service : Services()) {
    if (!service.finishHost.empty()) found.push_back(service);
  }
  return found;
}

INSTANTIATE_TEST_SUITE_P(FinishingServices, ReleaseDuringPublicationTest,
                         ::testing::ValuesIn(ServicesThatFinishWithCalls()), ServiceName);

// A release while the TLS handshake waits for a peer that never answers.
class ReleaseDuringHandshakeTest : public testing::SandboxTest {};

TEST_F(ReleaseDuringHandshakeTest, ReleaseEndsAStalledTlsHandshakeAtOnce) {
  HostSink sink;
  IOnlineUploader* uploader = CreateFacebookUploader(&sink);
  OU_WCHAR buffer[320] = {0};
  ASSERT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
  int32_t signedIn = -1;
  const std::string redirect = Sandbox().FollowConsent(Utf8(buffer), true);
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn), 1);
  ASSERT_EQ(signedIn, 1);

  testing::LoopbackListener silent;
  testing::ScopedEnvironment connectTo(
      "ONLINEUPLOAD_CONNECT_TO",
      "graph-video.facebook.com:443:127.0.0.1:" + std::to_string(silent.Port()) + "," +
          Sandbox().ConnectToSetting());
  testing::TemporaryDirectory files;
  const std::string path = files.WriteFile("clip.mp4", testing::RandomContent(1024, 3));
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", Abi(Wide(path))), 1);
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(sink.CompletionResults().empty());

  const Clock::time_point start = Clock::now();
  ReleaseFacebookUploader(uploader);
  EXPECT_LT(Clock::now() - start, kAtOnce);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{E_UPLOAD_CANCELLED});
}

}  // namespace
}  // namespace onlineupload
