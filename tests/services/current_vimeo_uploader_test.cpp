// current_vimeo_uploader_test.cpp - today's Vimeo uploader against the in-process sandbox,
// through the exported create function with ONLINEUPLOAD_API_VIMEO=current: sign-in through the
// loopback listener or the host's browser, the kept token, quotas, the tus upload with its
// metadata and tags, a resumed transfer, and a file over the quota.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/service_call.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/loopback_client.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/scoped_variable.h"

namespace onlineupload {
namespace {

using testing::GetFromLoopback;
using testing::RecordingSink;
using testing::ScopedVariable;

constexpr const char* kApiHost = "api.vimeo.com";
constexpr const char* kTusHost = "files.tus.vimeo.com";
constexpr const char* kCustomRedirect = "vimeoe41b7d90c3a25f68d1e09b4c7a36f2d5://auth";

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return platform::ConvertWideToUtf8(wide); }
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
std::string Text(const OU_WCHAR* text) {
  return text == nullptr ? "(null)" : Utf8(reinterpret_cast<const char16_t*>(text));
}

// The value of name in an address's query, as it stands there.
std::string QueryField(const std::string& address, const std::string& name) {
  const size_t start = address.find(name + "=");
  if (start == std::string::npos) return "";
  const size_t from = start + name.size() + 1;
  return address.substr(from, address.find('&', from) - from);
}

std::string ReplacedField(std::string address, const std::string& name, const std::string& value) {
  const size_t start = address.find(name + "=") + name.size() + 1;
  return address.replace(start, address.find('&', start) - start, value);
}

class CurrentVimeoUploaderTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    uploader = CreateVimeoUploader(&sink);
    ASSERT_NE(uploader, nullptr);
  }
  void TearDown() override {
    if (uploader != nullptr) ReleaseVimeoUploader(uploader);
    SandboxTest::TearDown();
  }

  std::string AuthorizeUrl(IOnlineUploader* who = nullptr) {
    OU_WCHAR buffer[321] = {};
    EXPECT_EQ((who ? who : uploader)->GetAuthorizeUrl(buffer), 1);
    return Text(buffer);
  }

  // Vimeo's authorization address: the start address's redirect for a loopback sign-in.
  std::string AuthorizationAddress(const std::string& given) {
    if (!given.starts_with("http://127.0.0.1:")) return given;
    const uint16_t port = static_cast<uint16_t>(std::stoi(given.substr(17)));
    const testing::LoopbackReply reply = GetFromLoopback(port, "/sign-in");
    EXPECT_EQ(reply.status, 302);
    return reply.Header("Location");
  }

  // The address the browser reaches after choosing Allow or Deny on the consent page.
  std::string ConsentAnswer(bool allow, const std::string& account = "") {
    return Sandbox().FollowConsent(AuthorizationAddress(AuthorizeUrl()), allow, account);
  }

  int32_t Redirect(const std::string& address, int32_t expectedResult = 1) {
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(address)), &signedIn), expectedResult) << address;
    return signedIn;
  }

  int32_t SignIn(const std::string& account = "") { return Redirect(ConsentAnswer(true, account)); }

  std::string Response() {
    uint32_t size = 0;
    uploader->GetResponse(nullptr, &size);
    std::string text(size, '\0');
    uploader->GetResponse(text.data(), &size);
    return text.c_str();
  }

  std::string VideoUrl() {
    OU_WCHAR url[512] = {u'-', 0};
    uploader->GetVideoUrl(url);
    return Text(url);
  }

  int32_t UploadFile(const std::string& content, const std::string& title = "t",
                     const std::string& description = "d", const std::string& tags = "",
                     const std::string& privacy = "false") {
    const std::string path = files.WriteFile("clip.mp4", content);
    EXPECT_EQ(uploader->Upload(Abi(Wide(title)), Abi(Wide(description)), Abi(Wide(tags)), Abi(u""),
                               Abi(Wide(privacy)), Abi(Wide(path))),
              1);
    return uploader->WaitForUpload();
  }

  std::vector<sandbox::Request> RequestsTo(const std::string& host, const std::string& method) {
    std::vector<sandbox::Request> matching;
    for (sandbox::Request& request : Sandbox().RequestsTo(host)) {
      if (request.method == method) matching.push_back(std::move(request));
    }
    return matching;
  }

  testing::TemporaryDirectory files;
  ScopedVariable generation{"ONLINEUPLOAD_API_VIMEO", "current"};
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

// Both ways a redirect reaches the uploader: the listener on the loopback address (the host
// polls with empty text), and an address the host's own browser hands over.
TEST_F(CurrentVimeoUploaderTest, AllowingSignsInThroughEitherRedirect) {
  for (const bool loopback : {true, false}) {
    SCOPED_TRACE(loopback ? "loopback" : "handed over");
    ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI",
                            loopback ? std::nullopt : std::optional<std::string>(kCustomRedirect));
    Sandbox().ClearRequests();
    const std::string given = AuthorizeUrl();
    const std::string authorize = AuthorizationAddress(given);
    EXPECT_EQ(given.starts_with("http://127.0.0.1:"), loopback) << given;
    EXPECT_TRUE(
        authorize.starts_with("https://api.vimeo.com/oauth/authorize?response_type=code"
                              "&client_id=e41b7d90c3a25f68d1e09b4c7a36f2d5&redirect_uri="))
        << authorize;
    EXPECT_EQ(QueryField(authorize, "scope"), "public%20private%20upload%20edit");
    EXPECT_EQ(QueryField(authorize, "state").size(), 22u);
    const std::string answer = Sandbox().FollowConsent(authorize, true);
    int32_t signedIn = -1;
    if (loopback) {
      const uint16_t port = static_cast<uint16_t>(std::stoi(answer.substr(17)));
      EXPECT_EQ(uploader->HandleRedirect(Abi(u""), &signedIn), 0) << "nothing has arrived yet";
      const testing::LoopbackReply page =
          GetFromLoopback(port, answer.substr(answer.find('/', 17)));
      EXPECT_NE(page.body.find("Signed in"), std::string::npos) << page.body;
      for (int i = 0; i < 50 && uploader->HandleRedirect(Abi(u""), &signedIn) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      EXPECT_TRUE(answer.starts_with(std::string(kCustomRedirect) + "?code=")) << answer;
      EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(answer)), &signedIn), 1);
    }
    EXPECT_EQ(signedIn, 1);
    EXPECT_EQ(Text(uploader->GetGrantedScope()), "public private upload edit");
    OU_WCHAR name[256] = {};
    ASSERT_EQ(uploader->GetUserName(name), 1);
    EXPECT_EQ(Text(name), "7361942");
    ASSERT_EQ(uploader->GetDisplayName(name), 1);
    EXPECT_EQ(Text(name), "Demo User");
    const auto exchanges = RequestsTo(kApiHost, "POST");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].path, "/oauth/access_token");
    EXPECT_EQ(*exchanges[0].Find("Authorization"),
              "basic ZTQxYjdkOTBjM2EyNWY2OGQxZTA5YjRjN2EzNmYyZDU6OWM0ZTFhN2YzYjBkNmUyOA==");
    EXPECT_TRUE(exchanges[0].body.starts_with("grant_type=authorization_code&code="));
    const std::string token = Text(uploader->GetRefreshToken());
    EXPECT_EQ(Sandbox().Store().Check("vimeo", "bearer_token", token), sandbox::GrantState::kValid);
  }
}

// Deny, a redirect of another sign-in's state and one without a state: only the service's own
// refusal ends the sign-in, and no code is exchanged.
TEST_F(CurrentVimeoUploaderTest, DenyEndsTheSignInAndForeignStatesAreNotOurs) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  const std::string allowed = ConsentAnswer(true);
  const std::string state = QueryField(allowed, "state");
  const std::string foreign = (state[0] == 'x' ? "y" : "x") + state.substr(1);
  EXPECT_EQ(Redirect(ReplacedField(allowed + "&", "state", foreign), 0), -1);
  EXPECT_EQ(Redirect(allowed.substr(0, allowed.find("&state=")), 0), -1);
  EXPECT_TRUE(RequestsTo(kApiHost, "POST").empty());

  const std::string denied = ConsentAnswer(false);
  EXPECT_EQ(QueryField(denied, "error"), "access_denied") << denied;
  EXPECT_EQ(Redirect(denied), 0);
  EXPECT_TRUE(RequestsTo(kApiHost, "POST").empty());
  EXPECT_EQ(Text(uploader->GetRefreshToken()), "");
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 0);
}

TEST_F(CurrentVimeoUploaderTest, ACodeUsedTwiceIsRefusedByTheService) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  const std::string first = ConsentAnswer(true);
  ASSERT_EQ(Redirect(first), 1);
  const std::string again =
      ReplacedField(first + "&", "state", QueryField(AuthorizeUrl(), "state"));
  EXPECT_EQ(Redirect(again.substr(0, again.size() - 1)), 0);
  const auto exchanges = RequestsTo(kApiHost, "POST");
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(QueryField(exchanges[0].body, "code"), QueryField(exchanges[1].body, "code"));
  EXPECT_EQ(Text(uploader->GetRefreshToken()), "") << "the refused exchange signed out";
}

TEST_F(CurrentVimeoUploaderTest, AKeptTokenRestoresTheSignInUntilRevoked) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  ASSERT_EQ(SignIn("Plus Member"), 1);
  const std::string token = Text(uploader->GetRefreshToken());
  for (const bool revoked : {false, true}) {
    SCOPED_TRACE(revoked ? "revoked" : "valid");
    if (revoked) {
      ASSERT_TRUE(Sandbox().Store().Revoke(token));
    }
    RecordingSink otherSink;
    IOnlineUploader* restored = CreateVimeoUploader(&otherSink);
    EXPECT_EQ(restored->SetRefreshToken(Abi(Wide(token))), revoked ? 0 : 1);
    OU_WCHAR name[256] = {};
    EXPECT_EQ(restored->GetDisplayName(name), revoked ? 0 : 1);
    EXPECT_EQ(Text(name), revoked ? "" : "Plus Member");
    EXPECT_EQ(Text(restored->GetRefreshToken()), revoked ? "" : token);
    double maxBytes = -1, maxSeconds = -1;
    EXPECT_EQ(restored->GetUploadLimits(&maxBytes, &maxSeconds), revoked ? 0 : 1);
    ReleaseVimeoUploader(restored);
  }
  const auto verifies = Sandbox().RequestsTo(kApiHost);
  size_t checked = 0;
  for (const auto& request : verifies) checked += request.path == "/oauth/verify";
  EXPECT_EQ(checked, 2u);
}

TEST_F(CurrentVimeoUploaderTest, LimitsAreEachAccountsFreeQuota) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  const struct {
    const char* account;
    double bytes;
  } cases[] = {{"Demo User", 524288000.0}, {"Plus Member", 5368709120.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    ASSERT_EQ(SignIn(c.account), 1);
    double maxBytes = -1, maxSeconds = -1;
    ASSERT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1);
    EXPECT_EQ(maxBytes, c.bytes);
    EXPECT_EQ(maxSeconds, 0.0);
    const auto calls = RequestsTo(kApiHost, "GET");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().target, "/me?fields=upload_quota");
    EXPECT_EQ(*calls.back().Find("Accept"), "application/vnd.vimeo.*+json;version=3.4");
    EXPECT_TRUE(calls.back().Find("Authorization")->starts_with("bearer "));
  }
}

// The video exists with exactly what the host gave, whatever the privacy word; its page is
// the answer's link.
TEST_F(CurrentVimeoUploaderTest, AnUploadPublishesTheVideoWithItsMetadata) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  ASSERT_EQ(SignIn(), 1);
  const struct {
    const char* privacy;
    const char* view;
  } cases[] = {{"false", "anybody"}, {"unlisted", "unlisted"}, {"true", "nobody"}};
  const std::string title = "Caf\xC3\xA9 \"&+% \xE2\x98\x83";
  const std::string description = "line one\nline \"two\" & 100% + more";
  const std::string content = testing::RandomContent(300000, 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.privacy);
    Sandbox().ClearRequests();
    ASSERT_EQ(
        UploadFile(content, title, description, " a&b , %c+, \xC3\xA9t\xC3\xA9 ,,", c.privacy), 0);
    EXPECT_EQ(uploader->GetUploadHttpStatus(), 204);
    const auto videos = Sandbox().Store().Videos("vimeo");
    ASSERT_FALSE(videos.empty());
    const sandbox::StoredVideo& video = videos.back();
    EXPECT_EQ(video.title, title);
    EXPECT_EQ(video.description, description);
    EXPECT_EQ(video.metadata.at("tags"), "a&b,%c+,\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(video.metadata.at("privacy"), c.view);
    EXPECT_EQ(testing::FileContent(video.filePath), content);
    EXPECT_EQ(VideoUrl(), "https://vimeo.com/" + video.id);
    EXPECT_NE(Response().find("\"uri\":\"/videos/" + video.id + "\""), std::string::npos);
    EXPECT_EQ(RequestsTo(kTusHost, "PATCH").size(), 1u);
    const auto tags = RequestsTo(kApiHost, "PUT");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].path, "/videos/" + video.id + "/tags");
    EXPECT_EQ(tags[0].body,
              "[{\"name\":\"a&b\"},{\"name\":\"%c+\"},{\"name\":\"\xC3\xA9t\xC3\xA9\"}]");
  }
  ServiceCall page;
  page.host = "vimeo.com";
  page.path = VideoUrl().substr(std::string("https://vimeo.com").size());
  const ServiceAnswer answer = PerformServiceCall(page);
  EXPECT_EQ(answer.statusCode, 200);
  EXPECT_NE(answer.body.find("Caf\xC3\xA9 &quot;&amp;+%"), std::string::npos) << answer.body;
}

TEST_F(CurrentVimeoUploaderTest, ATransferCutHalfWayResumesFromTheSessionsOffset) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  ScopedVariable quick("ONLINEUPLOAD_UPLOAD_TRIES", "3");
  ASSERT_EQ(SignIn(), 1);
  const std::string content = testing::RandomContent(400000, 11);
  sandbox::Fault cut;
  cut.kind = sandbox::Fault::Kind::kCutAfterBytes;
  cut.bytes = content.size() / 2;
  Sandbox().InjectFault(kTusHost, "/files/", cut);
  ASSERT_EQ(UploadFile(content), 0);
  const auto videos = Sandbox().Store().Videos("vimeo");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(testing::FileContent(videos[0].filePath), content);
  const auto patches = RequestsTo(kTusHost, "PATCH");
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(*patches[1].Find("Upload-Offset"), std::to_string(content.size() / 2));
  EXPECT_FALSE(RequestsTo(kTusHost, "HEAD").empty()) << "the offset came from the session";
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  EXPECT_EQ(VideoUrl(), "https://vimeo.com/" + videos[0].id);
}

TEST_F(CurrentVimeoUploaderTest, AFileOverTheQuotaIsRefusedWithNothingSent) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  Sandbox().AddAccount(sandbox::Account{"vimeo", "5550001", "Small Quota", 1000, 0, {}});
  ASSERT_EQ(SignIn("Small Quota"), 1);
  EXPECT_EQ(UploadFile(std::string(1001, 'x')), E_FAIL);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{E_FAIL});
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 403);
  EXPECT_NE(Response().find("\"error_code\":4101"), std::string::npos) << Response();
  EXPECT_TRUE(Sandbox().RequestsTo(kTusHost).empty());
  EXPECT_TRUE(Sandbox().Store().Videos("vimeo").empty());
  EXPECT_EQ(VideoUrl(), "-");
}

// A file of 4 GiB or more can never be sent: no video is created for it, even where the quota
// would take it.
TEST_F(CurrentVimeoUploaderTest, AFileTooLargeToSendCreatesNoVideo) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  Sandbox().AddAccount(sandbox::Account{"vimeo", "5550002", "Large Quota", 1ull << 40, 0, {}});
  ASSERT_EQ(SignIn("Large Quota"), 1);
  const std::string path = files.WriteFile("huge.mp4", "");
  std::filesystem::resize_file(path, (4ull << 30) + 1);
  Sandbox().ClearRequests();
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"false", Abi(Wide(path))), 1);
  constexpr int32_t kFileTooLarge = static_cast<int32_t>(0x800700DF);
  EXPECT_EQ(uploader->WaitForUpload(), kFileTooLarge);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kFileTooLarge});
  EXPECT_TRUE(RequestsTo(kApiHost, "POST").empty()) << "a video was created";
  EXPECT_TRUE(Sandbox().RequestsTo(kTusHost).empty());
  EXPECT_EQ(VideoUrl(), "-");
}

// A creation refused for its rate was not made: it is made again after the wait the service
// names, unless that wait is longer than an upload waits.
TEST_F(CurrentVimeoUploaderTest, ACreationRefusedForItsRateIsMadeAgainAfterTheWait) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  ASSERT_EQ(SignIn(), 1);
  const struct {
    const char* retryAfter;
    int32_t result;
    size_t creations;
  } cases[] = {{"1", 0, 2}, {"3600", E_FAIL, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retryAfter);
    Sandbox().ClearRequests();
    sandbox::Fault limited;
    limited.status = 429;
    limited.body = "{\"error\":\"Too many requests\",\"error_code\":9000}";
    limited.headers = {{"Retry-After", c.retryAfter}, {"Content-Type", "application/json"}};
    Sandbox().InjectFault(kApiHost, "/me/videos", limited);
    EXPECT_EQ(UploadFile("0123456789"), c.result);
    EXPECT_EQ(RequestsTo(kApiHost, "POST").size(), c.creations);
    EXPECT_EQ(uploader->GetUploadHttpStatus(), c.result == 0 ? 204 : 429);
    EXPECT_EQ(Sandbox().RequestsTo(kTusHost).empty(), c.result != 0);
  }
}

// A cancel before the creation call creates nothing; one during the transfer ends it: either way
// the host hears of the cancellation once and gets no page.
TEST_F(CurrentVimeoUploaderTest, ACancelledUploadEndsOnceWithoutAPage) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  ASSERT_EQ(SignIn(), 1);
  const struct {
    int question;
    size_t creations;
  } cases[] = {{1, 0}, {3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    RecordingSink cancelling;
    IOnlineUploader* other = CreateVimeoUploader(&cancelling);
    ASSERT_EQ(other->SetRefreshToken(uploader->GetRefreshToken()), 1);
    Sandbox().ClearRequests();
    sandbox::Fault slow;
    slow.kind = sandbox::Fault::Kind::kThrottle;
    slow.bytes = 1 << 20;
    Sandbox().InjectFault(kTusHost, "/files/", slow);
    cancelling.CancelAtQuestion(cancelling.CancelQuestions() + c.question);
    const std::string path = files.WriteFile("big.mp4", testing::RandomContent(4 << 20, 3));
    ASSERT_EQ(
        other->Upload(Abi(u"t"), Abi(u"d"), Abi(u"a"), Abi(u""), Abi(u"false"), Abi(Wide(path))),
        1);
    EXPECT_EQ(other->WaitForUpload(), E_UPLOAD_CANCELLED);
    EXPECT_EQ(cancelling.CompletionResults(), std::vector<int32_t>{E_UPLOAD_CANCELLED});
    EXPECT_EQ(RequestsTo(kApiHost, "POST").size(), c.creations);
    EXPECT_TRUE(Sandbox().Store().Videos("vimeo").empty());
    OU_WCHAR url[64] = {u'-', 0};
    other->GetVideoUrl(url);
    EXPECT_EQ(Text(url), "-");
    ReleaseVimeoUploader(other);
    Sandbox().ClearFaults();
  }
}

// A release during the transfer gives it up at once; the host hears of the cancellation once.
TEST_F(CurrentVimeoUploaderTest, AReleaseDuringTheTransferEndsItAtOnce) {
  ScopedVariable redirect("ONLINEUPLOAD_VIMEO_REDIRECT_URI", kCustomRedirect);
  ASSERT_EQ(SignIn(), 1);
  sandbox::Fault slow;
  slow.kind = sandbox::Fault::Kind::kThrottle;
  slow.bytes = 256 << 10;
  Sandbox().InjectFault(kTusHost, "/files/", slow);
  const std::string path = files.WriteFile("big.mp4", testing::RandomContent(4 << 20, 5));
  ASSERT_EQ(
      uploader->Upload(Abi(u"t"), Abi(u"d"), Abi(u""), Abi(u""), Abi(u"false"), Abi(Wide(path))),
      1);
  for (int i = 0; i < 250 && sink.BytesSentReported() < (512u << 10); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(sink.BytesSentReported(), 512u << 10) << "the transfer is under way";
  const auto start = std::chrono::steady_clock::now();
  ReleaseVimeoUploader(uploader);
  uploader = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{E_UPLOAD_CANCELLED});
  EXPECT_TRUE(Sandbox().Store().Videos("vimeo").empty());
}

}  // namespace
}  // namespace onlineupload
