// concurrent_uploads_test.cpp - 32 uploaders, eight per service, each on its own thread with its
// own account and file, signing in, asking for limits, categories and profile, uploading,
// filling a playlist and restoring a sign-in at once against one sandbox; then every stored
// file, every follow-up call, every page address and every OAuth 1.0a nonce are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/service_call.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "sandbox/services/vimeo/rfc5849_signature.h"
#include "support/local_servers.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/web_page.h"

namespace onlineupload {
namespace {

using testing::FetchPage;
using testing::PageTitle;

using Clock = std::chrono::steady_clock;
using testing::RecordingSink;

constexpr int kUploadersPerService = 8;
// Each upload's answer waits this long in the sandbox, so that every transfer is still running
// when the last one starts.
constexpr uint32_t kAnswerDelayMs = 1000;

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return platform::ConvertWideToUtf8(wide); }
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
std::string Text(const OU_WCHAR* text) {
  return text ? Utf8(reinterpret_cast<const char16_t*>(text)) : "<null>";
}

struct Service {
  std::string name;
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
  std::string uploadHost;   // where the file goes
  int32_t uploadStatus;     // the HTTP status of an accepted upload
  std::string pageAddress;  // the video's page, its id appended
  std::u16string category;  // one the service knows
};

const Service kServices[] = {
    {"dailymotion", CreateDailyMoUploader, ReleaseDailyMoUploader, "upload.dailymotion.com", 200,
     "http://www.dailymotion.com/video/", u"travel"},
    {"facebook", CreateFacebookUploader, ReleaseFacebookUploader, "graph-video.facebook.com", 200,
     "http://www.facebook.com/video/video.php?v=", u"Travel"},
    {"vimeo", CreateVimeoUploader, ReleaseVimeoUploader, "upload.vimeo.com", 200,
     "http://vimeo.com/", u"Travel"},
    {"youtube", CreateYouTubeUploader, ReleaseYouTubeUploader, "uploads.gdata.youtube.com", 201,
     "http://www.youtube.com/watch?v=", u"Travel"},
};

// One uploader's host: its account, its texts and file, and what it saw.
struct Participant {
  const Service* service = nullptr;
  int index = 0;
  sandbox::Account account;
  std::string title, description, tags, privacy;
  std::string content;
  std::string path;

  bool signedIn = false;
  double maxBytes = -1, maxSeconds = -1;
  int32_t categories = -1;
  std::string userName;
  int32_t uploadStarted = 0;
  OU_STATUS waitResult = -1;
  int32_t httpStatus = -1;
  std::vector<int32_t> completions;
  std::string videoUrl;
  std::string playlistId;
  int32_t addedToPlaylist = 0;
  int32_t restored = 0;  // a second uploader's SetRefreshToken with the first one's token
  std::string restoredAccessToken;
  Clock::time_point started, ended;
};

std::string UserNameOf(const sandbox::Account& account) {
  const auto found = account.properties.find("username");
  return found == account.properties.end() ? "" : found->second;
}

class ConcurrentUploadsTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    sandbox::Fault delay;
    delay.kind = sandbox::Fault::Kind::kDelay;
    delay.milliseconds = kAnswerDelayMs;
    for (const Service& service : kServices) {
      for (int i = 0; i < kUploadersPerService; ++i) participants.push_back(Make(service, i));
      Sandbox().InjectFault(service.uploadHost, "", delay, 0);
    }
    for (Participant& p : participants) {
      Sandbox().AddAccount(p.account);
      p.path =
          files.WriteFile(p.service->name + " clip " + std::to_string(p.index) + ".mp4", p.content);
    }
  }

  // Accounts, texts and file contents that differ from every other participant's.
  static Participant Make(const Service& service, int i) {
    const size_t serviceNumber = static_cast<size_t>(&service - kServices);
    Participant p;
    p.service = &service;
    p.index = i;
    const std::string n = std::to_string(i);
    p.account.service = service.name;
    p.account.name = "Concurrent " + service.name + " " + n;
    p.account.id = service.name == "dailymotion" ? "xcc0" + n
                   : service.name == "youtube"   ? "UCconcurrent" + n
                                                 : std::to_string(880000 + 100 * serviceNumber + i);
    p.account.uploadSizeLimit = 900000000 + 1000 * serviceNumber + i;
    p.account.uploadLengthLimit = 600 + 60 * i;
    if (service.name == "youtube")
      p.account.properties = {{"username", "concurrent" + n}, {"display", p.account.name}};
    p.title = "Clip " + n + " of " + service.name + " – Zürich";
    p.description = "Uploaded by " + p.account.name + " & nobody else";
    p.tags = "concurrent," + service.name + n;
    p.privacy = i % 2 == 0 ? "true" : "false";
    // The last of each service is too long for the sandbox's memory and goes through its body file.
    const size_t size = i == kUploadersPerService - 1 ? testing::kBeyondMemoryUploadSize
                                                      : 40000 + 23456 * i + 777 * serviceNumber;
    p.content = testing::RandomContent(size, 1000 + 10 * serviceNumber + i);
    return p;
  }

  // The browser part of the sign-in for that account, and the address or page title the
  // uploader is offered; empty when the consent page could not be followed.
  std::string ConsentAnswer(IOnlineUploader* uploader, const Participant& p) {
    OU_WCHAR buffer[321] = {0};
    if (uploader->GetAuthorizeUrl(buffer) != 1) return "";
    const std::string next = Sandbox().FollowConsent(Text(buffer), true, p.account.name);
    if (next.empty() || p.service->name != "youtube") return next;
    const ServiceAnswer page = FetchPage(next);
    return page.statusCode == 200 ? PageTitle(page.body) : "";
  }

  // Sign-in and the calls a host makes before an upload.
  void Prepare(IOnlineUploader* uploader, Participant& p) {
    int32_t signedIn = 0;
    const std::string answer = ConsentAnswer(uploader, p);
    p.signedIn = !answer.empty() && uploader->HandleRedirect(Abi(Wide(answer)), &signedIn) == 1 &&
                 signedIn == 1;
    if (!p.signedIn) return;
    uploader->GetUploadLimits(&p.maxBytes, &p.maxSeconds);
    const OU_STATUS loaded = uploader->LoadCategories();
    if ((p.service->name == "dailymotion" && loaded == 0) ||
        (p.service->name == "youtube" && loaded == 1))
      p.categories = uploader->GetCategoryCount();
    OU_WCHAR name[256] = {0};
    if (uploader->GetUserName(name) == 1) p.userName = Text(name);
  }

  void Upload(IOnlineUploader* uploader, RecordingSink& sink, Participant& p) {
    p.started = Clock::now();
    p.uploadStarted =
        uploader->Upload(Abi(Wide(p.title)), Abi(Wide(p.description)), Abi(Wide(p.tags)),
                         Abi(p.service->category), Abi(Wide(p.privacy)), Abi(Wide(p.path)));
    if (p.uploadStarted == 1) p.waitResult = uploader->WaitForUpload();
    p.ended = Clock::now();
    p.httpStatus = uploader->GetUploadHttpStatus();
    p.completions = sink.CompletionResults();
    OU_WCHAR url[512] = {0};
    uploader->GetVideoUrl(url);
    p.videoUrl = Text(url);
  }

  void FillPlaylist(IOnlineUploader* uploader, Participant& p) {
    const OU_WCHAR* id = nullptr;
    if (uploader->CreatePlaylist(Abi(Wide("Playlist of " + p.account.name)), u"mine", &id) != 1)
      return;
    p.playlistId = Text(id);
    const std::string videoId = p.videoUrl.substr(p.videoUrl.find("v=") + 2);
    p.addedToPlaylist = uploader->AddToPlaylist(Abi(Wide(videoId)), id);
  }

  // A second uploader restores the sign-in from the first one's refresh token, as a host does
  // when it starts again.
  void Restore(IOnlineUploader* uploader, Participant& p) {
    const std::string refreshToken = Text(uploader->GetRefreshToken());
    RecordingSink sink;
    IOnlineUploader* second = p.service->create(&sink);
    if (second == nullptr) return;
    p.restored = second->SetRefreshToken(Abi(Wide(refreshToken)));
    OU_WCHAR token[1024] = {0};
    if (second->GetAccessToken(token) == 1) p.restoredAccessToken = Text(token);
    p.service->release(second);
  }

  // Every participant on its own thread: all sign in at once, then all upload at once.
  void RunAll() {
    std::barrier together(static_cast<std::ptrdiff_t>(participants.size()));
    std::vector<std::thread> threads;
    for (Participant& p : participants) {
      threads.emplace_back([&, participant = &p] {
        together.arrive_and_wait();
        RecordingSink sink;
        IOnlineUploader* uploader = participant->service->create(&sink);
        if (uploader != nullptr) Prepare(uploader, *participant);
        together.arrive_and_wait();
        if (uploader == nullptr) return;
        if (participant->signedIn) Upload(uploader, sink, *participant);
        const std::string& name = participant->service->name;
        if (name == "youtube" && participant->waitResult == 0) FillPlaylist(uploader, *participant);
        if ((name == "dailymotion" || name == "youtube") && participant->signedIn)
          Restore(uploader, *participant);
        participant->service->release(uploader);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  // The one stored video whose title is the participant's.
  std::optional<sandbox::StoredVideo> VideoOf(const Participant& p) {
    std::optional<sandbox::StoredVideo> found;
    for (const sandbox::StoredVideo& video : Sandbox().Store().Videos(p.service->name)) {
      if (video.title != p.title) continue;
      if (found) return std::nullopt;
      found = video;
    }
    return found;
  }

  testing::TemporaryDirectory files;
  std::vector<Participant> participants;
};

std::string Meta(const sandbox::StoredVideo& video, const std::string& key) {
  const auto found = video.metadata.find(key);
  return found == video.metadata.end() ? "(absent)" : found->second;
}

// The metadata each service keeps of what the host gave.
void ExpectMetadata(const Participant& p, const sandbox::StoredVideo& video) {
  EXPECT_EQ(video.description, p.description);
  EXPECT_EQ(video.fileName, p.service->name + " clip " + std::to_string(p.index) + ".mp4");
  const bool isPrivate = p.privacy == "true";
  const std::string& name = p.service->name;
  if (name == "dailymotion") {
    EXPECT_EQ(Meta(video, "published"), "true");
    EXPECT_EQ(Meta(video, "private"), p.privacy);
    EXPECT_EQ(Meta(video, "tags"), p.tags);
    EXPECT_EQ(Meta(video, "channel"), "travel");
  } else if (name == "vimeo") {
    EXPECT_EQ(Meta(video, "privacy"), isPrivate ? "nobody" : "anybody");
    EXPECT_EQ(Meta(video, "tags"), p.tags);
  } else if (name == "youtube") {
    EXPECT_EQ(Meta(video, "private"), isPrivate ? "true" : "false");
    EXPECT_EQ(Meta(video, "keywords"), p.tags);
    EXPECT_EQ(Meta(video, "category"), "Travel");
  }
}

// The limits each service gives: its fixed values, or the account's.
void ExpectLimits(const Participant& p) {
  const std::string& name = p.service->name;
  const double size = static_cast<double>(p.account.uploadSizeLimit);
  const double length = p.account.uploadLengthLimit;
  const std::pair<double, double> expected = name == "dailymotion" ? std::pair(2147483648.0, 1200.0)
                                             : name == "facebook"  ? std::pair(size, length)
                                             : name == "vimeo"     ? std::pair(size, 0.0)
                                                                   : std::pair(0.0, length);
  EXPECT_EQ(std::pair(p.maxBytes, p.maxSeconds), expected);
}

// The largest number of uploads running at one moment.
size_t MostAtOnce(const std::vector<Participant>& participants) {
  size_t most = 0;
  for (const Participant& at : participants) {
    const size_t running = std::count_if(
        participants.begin(), participants.end(),
        [&](const Participant& p) { return p.started <= at.started && at.started < p.ended; });
    most = std::max(most, running);
  }
  return most;
}

TEST_F(ConcurrentUploadsTest, ThirtyTwoUploadersAtOnceAllPublishIntactOnTheirOwnAccounts) {
  RunAll();

  uint64_t bytes = 0;
  for (const Participant& p : participants) {
    SCOPED_TRACE(p.account.name);
    ASSERT_TRUE(p.signedIn);
    ExpectLimits(p);
    if (p.service->name == "dailymotion") {
      EXPECT_EQ(p.categories, 16);
    } else if (p.service->name == "youtube") {
      EXPECT_EQ(p.categories, 15);
      EXPECT_EQ(p.userName, UserNameOf(p.account));
    }
    ASSERT_EQ(p.uploadStarted, 1);
    EXPECT_EQ(p.waitResult, 0);
    EXPECT_EQ(p.httpStatus, p.service->uploadStatus);
    EXPECT_EQ(p.completions, std::vector<int32_t>{0});

    const auto video = VideoOf(p);
    ASSERT_TRUE(video) << "exactly one video of that title";
    EXPECT_EQ(video->accountId, p.account.id);
    EXPECT_EQ(video->size, p.content.size());
    EXPECT_TRUE(testing::FileContent(video->filePath) == p.content) << "the bytes stored";
    ExpectMetadata(p, *video);
    EXPECT_EQ(p.videoUrl, p.service->pageAddress + video->id);
    const ServiceAnswer page = FetchPage(p.videoUrl);
    EXPECT_EQ(page.statusCode, 200);
    EXPECT_NE(page.body.find(p.title), std::string::npos) << "the page shows its video";
    bytes += p.content.size();

    if (p.service->name == "dailymotion" || p.service->name == "youtube") {
      EXPECT_EQ(p.restored, 1);
      sandbox::Grant grant;
      EXPECT_EQ(
          Sandbox().Store().Check(p.service->name, "access_token", p.restoredAccessToken, &grant),
          sandbox::GrantState::kValid);
      EXPECT_EQ(grant.accountId, p.account.id) << "the restored sign-in is the same account's";
    }

    if (p.service->name == "youtube") {
      EXPECT_EQ(p.addedToPlaylist, 1);
      const ServiceAnswer feed =
          FetchPage("http://gdata.youtube.com/feeds/api/playlists/" + p.playlistId);
      EXPECT_NE(feed.body.find("<yt:videoid>" + video->id + "</yt:videoid>"), std::string::npos);
      EXPECT_EQ(feed.body.find("<yt:videoid>"), feed.body.rfind("<yt:videoid>")) << "only it";
    }
  }
  for (const Service& service : kServices)
    EXPECT_EQ(Sandbox().Store().Videos(service.name).size(), size_t{kUploadersPerService});
  EXPECT_EQ(MostAtOnce(participants), participants.size()) << "every upload ran at once";
  EXPECT_EQ(bytes, 15755230u) << "the figure docs/reliability.md gives";
}

// Every signed Vimeo request of the run: each nonce used once, each uploader's calls signed with
// its own token, the completion's calls naming its own video.
TEST_F(ConcurrentUploadsTest, EveryVimeoRequestHasANonceOfItsOwnAndItsUploadersToken) {
  RunAll();

  std::map<std::string, std::string> accountOfToken;
  for (const sandbox::Grant& grant : Sandbox().Store().Grants("vimeo")) {
    if (grant.kind == "access_token") accountOfToken[grant.value] = grant.accountId;
  }
  std::set<std::string> nonces;
  size_t signedRequests = 0;
  std::map<std::string, std::vector<std::string>> methodsOfAccount;
  std::map<std::string, std::set<std::string>> videoIdsOfAccount;
  for (const sandbox::Request& request : Sandbox().RequestsTo("vimeo.com")) {
    const auto parameters = sandbox::vimeo::CollectParameters(request);
    ASSERT_TRUE(parameters) << request.target;
    std::map<std::string, std::vector<std::string>> values;
    for (const auto& parameter : *parameters) values[parameter.name].push_back(parameter.value);
    if (values["oauth_nonce"].empty()) continue;
    ++signedRequests;
    ASSERT_EQ(values["oauth_nonce"].size(), 1u);
    EXPECT_TRUE(nonces.insert(values["oauth_nonce"][0]).second)
        << "nonce " << values["oauth_nonce"][0] << " sent twice";
    if (values["method"].empty()) continue;  // the token requests
    ASSERT_EQ(values["oauth_token"].size(), 1u);
    const std::string account = accountOfToken[values["oauth_token"][0]];
    methodsOfAccount[account].push_back(values["method"][0]);
    if (!values["video_id"].empty()) videoIdsOfAccount[account].insert(values["video_id"][0]);
  }
  // Two token requests, the quota, the ticket, its completion and the four metadata calls: 72,
  // the figure docs/reliability.md gives.
  EXPECT_EQ(signedRequests, size_t{kUploadersPerService * 9});
  EXPECT_EQ(nonces.size(), signedRequests);

  for (const Participant& p : participants) {
    if (p.service->name != "vimeo") continue;
    SCOPED_TRACE(p.account.name);
    EXPECT_EQ(
        methodsOfAccount[p.account.id],
        (std::vector<std::string>{"vimeo.videos.upload.getQuota", "vimeo.videos.upload.getTicket",
                                  "vimeo.videos.upload.complete", "vimeo.videos.setTitle",
                                  "vimeo.videos.setDescription", "vimeo.videos.addTags",
                                  "vimeo.videos.setPrivacy"}));
    const auto video = VideoOf(p);
    ASSERT_TRUE(video);
    EXPECT_EQ(videoIdsOfAccount[p.account.id], std::set<std::string>{video->id});
  }
}

}  // namespace
}  // namespace onlineupload
