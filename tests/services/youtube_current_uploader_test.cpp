// youtube_current_uploader_test.cpp - the YouTube uploader on today's API against the in-process
// sandbox, through the exported create function with ONLINEUPLOAD_API_YOUTUBE=current: sign-in
// through the loopback listener or a handed-over address, stored sign-ins, token lifetimes,
// profile and limits, categories by region, resumable uploads, playlists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/service_call.h"
#include "onlineupload/credentials.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "platform/sign_in_proof.h"
#include "sandbox/consent_page.h"
#include "sandbox/web_text.h"
#include "support/local_servers.h"
#include "support/loopback_client.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/scoped_variable.h"

namespace onlineupload {
namespace {

using testing::RecordingSink;
using testing::ScopedVariable;

constexpr const char* kScope = "https://www.googleapis.com/auth/youtube";
constexpr const char* kSessionPath = "/upload/resumable/youtube/v3/videos";

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return platform::ConvertWideToUtf8(wide); }
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
std::string Text(const OU_WCHAR* text) {
  return text ? Utf8(std::u16string(reinterpret_cast<const char16_t*>(text))) : "<null>";
}

// The query parameter of an address, decoded.
std::string Parameter(const std::string& address, const std::string& name) {
  const auto fields = sandbox::FormFields::Parse(address.substr(address.find('?') + 1));
  const std::string* value = fields ? fields->Find(name) : nullptr;
  return value ? *value : "<none>";
}

std::string FileContent(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

class YouTubeCurrentTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    uploader = CreateYouTubeUploader(&sink);
    ASSERT_NE(uploader, nullptr);
  }
  void TearDown() override {
    ReleaseYouTubeUploader(uploader);
    SandboxTest::TearDown();
  }

  std::string StartAddress() {
    OU_WCHAR buffer[321] = {};
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    return Text(buffer);
  }
  uint16_t PortOf(const std::string& address) {
    return static_cast<uint16_t>(
        std::stoi(address.substr(std::string("http://127.0.0.1:").size())));
  }
  // The browser opens the start address and is sent on to Google's page.
  std::string AuthorizationAddress(const std::string& start) {
    const testing::LoopbackReply reply = testing::GetFromLoopback(PortOf(start), "/sign-in");
    EXPECT_EQ(reply.status, 302);
    return reply.Header("Location");
  }
  // Where the consent page sends the browser back to.
  std::string Consent(bool allow, const std::string& account = "") {
    const std::string start = StartAddress();
    const std::string next = Sandbox().FollowConsent(AuthorizationAddress(start), allow, account);
    EXPECT_TRUE(next.starts_with(start.substr(0, start.find("/sign-in")) + "/?")) << next;
    return next;
  }
  // The browser reaches the listener with the redirect.
  void DeliverToListener(const std::string& redirect) {
    const std::string origin = redirect.substr(0, redirect.find('/', 8));
    const testing::LoopbackReply reply =
        testing::GetFromLoopback(PortOf(origin), redirect.substr(origin.size()));
    EXPECT_EQ(reply.status, 200) << reply.body;
  }
  // Polls the listener as a host that opened the system browser does.
  int32_t PollUntilEnded(int32_t* signedIn) {
    for (int i = 0; i < 200; ++i) {
      if (uploader->HandleRedirect(u"", signedIn) == 1) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  void SignIn(const std::string& account = "") {
    const std::string redirect = Consent(true, account);
    int32_t signedIn = -1;
    ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn), 1);
    ASSERT_EQ(signedIn, 1);
  }
  std::string AccessToken() {
    OU_WCHAR buffer[2048] = {};
    EXPECT_EQ(uploader->GetAccessToken(buffer), 1);
    return Text(buffer);
  }
  std::string Name(OU_FLAG (IOnlineUploader::*read)(OU_WCHAR*)) {
    OU_WCHAR buffer[256] = {u'-', 0};
    return (uploader->*read)(buffer) == 1 ? Text(buffer) : "<none>";
  }
  std::pair<double, double> Limits() {
    double maxBytes = -1, maxSeconds = -1;
    EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1);
    return {maxBytes, maxSeconds};
  }
  std::string VideoUrl() {
    OU_WCHAR buffer[512] = {u'u', 0};
    uploader->GetVideoUrl(buffer);
    return Text(buffer);
  }
  std::string Response() {
    uint32_t size = 0;
    uploader->GetResponse(nullptr, &size);
    std::string text(size, '\0');
    uploader->GetResponse(text.data(), &size);
    return text.c_str();
  }
  std::string WriteVideo(size_t size, uint32_t seed = 7) {
    return files.WriteFile("clip" + std::to_string(seed) + ".mp4",
                           testing::RandomContent(size, seed));
  }
  // Uploads and waits; the completion's status.
  int32_t UploadAndWait(const std::string& path, const std::u16string& title,
                        const std::u16string& category, const std::u16string& privacy) {
    EXPECT_EQ(uploader->Upload(Abi(title), u"a \"description\" & more", u" holiday, sea ,,",
                               Abi(category), Abi(privacy), Abi(Wide(path))),
              1);
    return uploader->WaitForUpload();
  }
  std::optional<sandbox::StoredVideo> LastVideo() {
    const auto videos = Sandbox().Store().Videos("youtube");
    if (videos.empty()) return std::nullopt;
    return videos.back();
  }
  std::string VideoIdOf(const std::string& url) { return url.substr(url.find("v=") + 2); }

  ScopedVariable current{"ONLINEUPLOAD_API_YOUTUBE", "current"};
  ScopedVariable region{"ONLINEUPLOAD_YOUTUBE_REGION", std::nullopt};
  testing::TemporaryDirectory files;
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(YouTubeCurrentTest, SignInThroughTheListenerWithPkceAndState) {
  const std::string start = StartAddress();
  EXPECT_TRUE(start.starts_with("http://127.0.0.1:") && start.ends_with("/sign-in")) << start;
  const std::string authorization = AuthorizationAddress(start);
  EXPECT_TRUE(authorization.starts_with("https://accounts.google.com/o/oauth2/v2/auth?"));
  EXPECT_GT(authorization.size(), 320u) << "the reason for the short start address";
  EXPECT_EQ(Parameter(authorization, "redirect_uri"),
            start.substr(0, start.find("/sign-in")) + "/");
  EXPECT_EQ(Parameter(authorization, "scope"), kScope);
  EXPECT_EQ(Parameter(authorization, "access_type"), "offline");
  EXPECT_EQ(Parameter(authorization, "response_type"), "code");
  EXPECT_EQ(Parameter(authorization, "code_challenge_method"), "S256");
  EXPECT_EQ(Parameter(authorization, "state").size(), 22u);

  int32_t signedIn = -1;
  EXPECT_EQ(uploader->HandleRedirect(u"", &signedIn), 0) << "still waiting";
  const std::string redirect = Sandbox().FollowConsent(authorization, true, "");
  DeliverToListener(redirect);
  ASSERT_EQ(PollUntilEnded(&signedIn), 1);
  EXPECT_EQ(signedIn, 1);
  EXPECT_EQ(uploader->HandleRedirect(u"", &signedIn), 0) << "the sign-in has ended";

  EXPECT_EQ(Text(uploader->GetGrantedScope()), kScope);
  EXPECT_TRUE(Text(uploader->GetRefreshToken()).starts_with("1//"));
  EXPECT_TRUE(AccessToken().starts_with("ya29."));
  EXPECT_EQ(Name(&IOnlineUploader::GetUserName), "UCx7Jm2QdV4pL9sKe3RtWb8A");
  EXPECT_EQ(Name(&IOnlineUploader::GetDisplayName), "Demo User");
  const auto exchanges = Sandbox().RequestsTo("oauth2.googleapis.com");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(Parameter("?" + exchanges[0].body, "code_verifier").size(), 64u);
  EXPECT_FALSE(testing::ConnectsTo("127.0.0.1", PortOf(start))) << "the listener closed";
}

// What a handed-over address does, for addresses that are and are not the sign-in's end.
TEST_F(YouTubeCurrentTest, HandedOverAddresses) {
  struct Case {
    const char* name;
    bool allow;
    std::string (*change)(const std::string& redirect);
    int32_t result;
    int32_t signedIn;
  };
  const Case cases[] = {
      {"allowed", true, [](const std::string& r) { return r; }, 1, 1},
      {"denied", false, [](const std::string& r) { return r; }, 1, 0},
      {"wrong state", true,
       [](const std::string& r) {
         const size_t state = r.find("state=") + 6;
         return r.substr(0, state) + (r[state] == 'X' ? "Y" : "X") + r.substr(state + 1);
       },
       0, -1},
      {"no state", true,
       [](const std::string& r) {
         const size_t state = r.find("state=");
         return r.substr(0, state) + r.substr(r.find('&', state) + 1);
       },
       0, -1},
      {"page title", true,
       [](const std::string& r) { return "Success code=" + Parameter(r, "code"); }, 0, -1},
      {"another address", true,
       [](const std::string& r) { return "http://127.0.0.1:1/?" + r.substr(r.find('?') + 1); }, 0,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseYouTubeUploader(uploader);
    uploader = CreateYouTubeUploader(&sink);
    const std::string redirect = Consent(c.allow);
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(c.change(redirect))), &signedIn), c.result);
    EXPECT_EQ(signedIn, c.signedIn);
    if (c.result == 0) {
      // Not the end: the right redirect still signs in.
      ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn), 1);
      EXPECT_EQ(signedIn, 1);
    }
    EXPECT_EQ(AccessToken().empty(), !c.allow);
  }
}

// The code exchange without the verifier the challenge was made from is refused by the service.
TEST_F(YouTubeCurrentTest, SandboxVerifiesThePkceVerifier) {
  const auto pkce = platform::NewPkcePair();
  ASSERT_TRUE(pkce);
  const std::string redirectUri = "http://127.0.0.1:5000/";
  const std::string authorization = "https://accounts.google.com/o/oauth2/v2/auth?client_id=" +
                                    sandbox::PercentEncode(ONLINEUPLOAD_YOUTUBE_CLIENT_ID) +
                                    "&redirect_uri=" + sandbox::PercentEncode(redirectUri) +
                                    "&response_type=code&scope=" + sandbox::PercentEncode(kScope) +
                                    "&code_challenge=" + pkce->challenge +
                                    "&code_challenge_method=S256";
  const std::string wrong =
      std::string(pkce->verifier).replace(0, 1, pkce->verifier[0] == 'a' ? "b" : "a");
  const std::pair<std::string, int> cases[] = {
      {"", 400}, {"&code_verifier=" + wrong, 400}, {"&code_verifier=" + pkce->verifier, 200}};
  for (const auto& [verifier, status] : cases) {
    SCOPED_TRACE(verifier);
    const std::string code = Parameter(Sandbox().FollowConsent(authorization, true, ""), "code");
    ServiceCall call;
    call.host = "oauth2.googleapis.com";
    call.verb = "POST";
    call.path = "/token";
    call.headers = "Content-Type: application/x-www-form-urlencoded\n";
    call.body = "grant_type=authorization_code&code=" + sandbox::PercentEncode(code) +
                "&client_id=" + sandbox::PercentEncode(ONLINEUPLOAD_YOUTUBE_CLIENT_ID) +
                "&client_secret=" + sandbox::PercentEncode(ONLINEUPLOAD_YOUTUBE_CLIENT_SECRET) +
                "&redirect_uri=" + sandbox::PercentEncode(redirectUri) + verifier;
    const ServiceAnswer answer = PerformServiceCall(call);
    EXPECT_EQ(answer.statusCode, status) << answer.body;
    if (status != 200) {
      EXPECT_NE(answer.body.find("invalid_grant"), std::string::npos);
    }
  }
}

// Google refuses sign-in inside browser controls embedded in applications, and the retired
// out-of-band redirect.
TEST_F(YouTubeCurrentTest, SandboxRefusesEmbeddedBrowsersAndTheOutOfBandRedirect) {
  const std::string authorization = AuthorizationAddress(StartAddress());
  const std::string target =
      authorization.substr(std::string("https://accounts.google.com").size());
  const struct {
    const char* agent;
    std::string target;
    int status;
  } cases[] = {
      {"Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0", target, 200},
      {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120.0 Mobile", target,
       200},
      {"Mozilla/5.0 (Linux; Android 14; Pixel; wv) AppleWebKit/537.36", target, 403},
      {"Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", target, 403},
      {"Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0",
       target.substr(0, target.find("redirect_uri=") + 13) + "urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob" +
           target.substr(target.find('&', target.find("redirect_uri="))),
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.agent);
    sandbox::Request request = sandbox::BrowserRequest("accounts.google.com", c.target, true);
    request.headers.push_back({"User-Agent", c.agent});
    EXPECT_EQ(Sandbox().Dispatch(request).status, c.status);
  }
}

TEST_F(YouTubeCurrentTest, StoredSignInRefreshesAndKeepsItsToken) {
  SignIn("Verified Channel");
  const std::string refresh = Text(uploader->GetRefreshToken());
  ReleaseYouTubeUploader(uploader);
  uploader = CreateYouTubeUploader(&sink);
  ASSERT_EQ(uploader->SetRefreshToken(Abi(Wide(refresh))), 1);
  EXPECT_EQ(Text(uploader->GetRefreshToken()), refresh) << "a refresh answer names none";
  EXPECT_EQ(Name(&IOnlineUploader::GetDisplayName), "Verified Channel");
  EXPECT_EQ(Limits(), std::make_pair(274877906944.0, 43200.0));
  const int32_t held = uploader->GetTokenLifetime(Abi(Wide(AccessToken())));
  EXPECT_GE(held, 3590);
  EXPECT_LE(held, 3599);

  ASSERT_TRUE(Sandbox().Store().Revoke(refresh));
  IOnlineUploader* other = CreateYouTubeUploader(&sink);
  EXPECT_EQ(other->SetRefreshToken(Abi(Wide(refresh))), 0);
  EXPECT_EQ(other->GetUploadLimits(nullptr, nullptr), 0);
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_EQ(other->GetUploadLimits(&maxBytes, &maxSeconds), 1);
  EXPECT_EQ(std::make_pair(maxBytes, maxSeconds), std::make_pair(0.0, 0.0));
  // Another token's lifetime comes from the token information endpoint.
  EXPECT_GE(other->GetTokenLifetime(Abi(Wide(AccessToken()))), 3590);
  EXPECT_EQ(other->GetTokenLifetime(u"ya29.unknown"), 0);
  ReleaseYouTubeUploader(other);
}

TEST_F(YouTubeCurrentTest, UnverifiedChannelHasFifteenMinutes) {
  SignIn("Demo User");
  EXPECT_EQ(Limits(), std::make_pair(274877906944.0, 900.0));
}

// The region of the category list: the setting, else the locale's territory, else US.
TEST_F(YouTubeCurrentTest, CategoriesOfTheRegion) {
  SignIn();
  struct Case {
    std::optional<std::string> setting, lcAll, lcMessages, lang;
    const char* region;
  };
  const Case cases[] = {
      {"DE", "en_US.UTF-8", std::nullopt, std::nullopt, "DE"},
      {std::nullopt, "fr_FR.UTF-8", "en_US.UTF-8", "en_US", "FR"},
      {std::nullopt, "", "de_AT@euro", "en_US", "AT"},
      {std::nullopt, std::nullopt, std::nullopt, "pt_BR.UTF-8", "BR"},
      {std::nullopt, "C", std::nullopt, "de_DE", "US"},
      {"", "POSIX", std::nullopt, std::nullopt, "US"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    ScopedVariable setting("ONLINEUPLOAD_YOUTUBE_REGION", c.setting);
    ScopedVariable lcAll("LC_ALL", c.lcAll);
    ScopedVariable lcMessages("LC_MESSAGES", c.lcMessages);
    ScopedVariable lang("LANG", c.lang);
    Sandbox().ClearRequests();
    ASSERT_EQ(uploader->LoadCategories(), 1);
    const auto calls = Sandbox().RequestsTo("youtube.googleapis.com");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Parameter("?" + calls[0].query, "regionCode"), c.region);
    std::vector<std::string> ids;
    OU_WCHAR buffer[4096];
    for (int32_t i = 0; i < uploader->GetCategoryCount(); ++i) {
      ASSERT_EQ(uploader->GetCategoryId(i, buffer), 0);
      ids.push_back(Text(buffer));
    }
    ASSERT_EQ(uploader->GetCategoryName(1, buffer), 0);
    EXPECT_EQ(Text(buffer), "Autos & Vehicles");
    // Only assignable categories; Nonprofits & Activism in the United States alone.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "18"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "29"), std::string(c.region) == "US" ? 1 : 0);
  }
}

TEST_F(YouTubeCurrentTest, LargeUploadKeepsItsMetadataAndBytes) {
  SignIn();
  const std::string path = WriteVideo(64u << 20);
  const std::u16string title = u"\"Quoted\" & Ünïcødé ✓";
  ASSERT_EQ(UploadAndWait(path, title, u"22", u"unlisted"), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  const auto video = LastVideo();
  ASSERT_TRUE(video);
  EXPECT_EQ(VideoUrl(), "https://www.youtube.com/watch?v=" + video->id);
  EXPECT_EQ(video->title, Utf8(title));
  EXPECT_EQ(video->description, "a \"description\" & more");
  EXPECT_EQ(video->metadata.at("tags"), "holiday,sea");
  EXPECT_EQ(video->metadata.at("category"), "22");
  EXPECT_EQ(video->metadata.at("privacy"), "unlisted");
  EXPECT_EQ(video->size, 64u << 20);
  EXPECT_TRUE(FileContent(video->filePath) == FileContent(path));
  const auto puts = Sandbox().RequestsTo("youtube.googleapis.com");
  EXPECT_EQ(std::count_if(puts.begin(), puts.end(),
                          [](const sandbox::Request& r) { return r.path == kSessionPath; }),
            1)
      << "one PUT when nothing fails";
  ASSERT_FALSE(sink.CompletionResults().empty());
  EXPECT_EQ(sink.CompletionResults().back(), 0);
  // The dashboard names the generation of the video and of the sign-in.
  const testing::LoopbackReply dashboard =
      testing::GetFromLoopback(PortOf(Sandbox().DashboardUrl()), "/");
  const testing::LoopbackReply page =
      testing::GetFromLoopback(PortOf(Sandbox().DashboardUrl()), "/videos/youtube/" + video->id);
  EXPECT_NE(page.body.find("<dt>generation</dt><dd>current</dd>"), std::string::npos);
  EXPECT_NE(dashboard.body.find("<td class=\"generation\">current</td>"), std::string::npos);
}

// Privacy by the common rule, and a category given by id or by the host's term.
TEST_F(YouTubeCurrentTest, PrivacyAndCategoryOfEachUpload) {
  SignIn();
  const std::string path = WriteVideo(4096);
  const struct {
    const char16_t* privacy;
    const char16_t* category;
    const char* storedPrivacy;
    const char* storedCategory;
  } cases[] = {
      {u"true", u"Travel", "private", "19"},   {u"unlisted", u"people & blogs", "unlisted", "22"},
      {u"PUBLIC", u"10", "public", "10"},      {u"private", u"", "private", "22"},
      {u"anything", u"Music", "public", "10"}, {u"false", u"Comedy", "public", "23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.privacy));
    ASSERT_EQ(UploadAndWait(path, u"clip", c.category, c.privacy), 0) << Response();
    const auto video = LastVideo();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->metadata.at("privacy"), c.storedPrivacy);
    EXPECT_EQ(video->metadata.at("category"), c.storedCategory);
  }
}

TEST_F(YouTubeCurrentTest, UploadCutAt40PercentResumes) {
  SignIn();
  const size_t size = 8u << 20;
  const std::string path = WriteVideo(size, 11);
  sandbox::Fault cut;
  cut.kind = sandbox::Fault::Kind::kCutAfterBytes;
  cut.bytes = size * 2 / 5;
  Sandbox().InjectFault("youtube.googleapis.com", kSessionPath, cut);
  ASSERT_EQ(UploadAndWait(path, u"resumed", u"22", u"public"), 0) << Response();
  const auto video = LastVideo();
  ASSERT_TRUE(video);
  EXPECT_EQ(VideoUrl(), "https://www.youtube.com/watch?v=" + video->id);
  EXPECT_TRUE(FileContent(video->filePath) == FileContent(path));
  std::vector<std::string> ranges;
  for (const sandbox::Request& r : Sandbox().RequestsTo("youtube.googleapis.com"))
    if (r.path == kSessionPath)
      ranges.push_back(r.Find("Content-Range") ? *r.Find("Content-Range") : "-");
  const std::string total = std::to_string(size);
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes 0-" + std::to_string(size - 1) + "/" + total,
                                              "bytes */" + total,
                                              "bytes " + std::to_string(size * 2 / 5) + "-" +
                                                  std::to_string(size - 1) + "/" + total}));
  EXPECT_EQ(Sandbox().Store().Videos("youtube").size(), 1u);
}

// A transfer refused as unauthorised (a token expired during it) renews the token once and goes
// on from the session's offset.
TEST_F(YouTubeCurrentTest, TransferRefusedAsExpiredRenewsTheTokenOnce) {
  SignIn();
  const std::string path = WriteVideo(1u << 20, 5);
  sandbox::Fault expired;
  expired.kind = sandbox::Fault::Kind::kStatus;
  expired.status = 401;
  expired.body = "{\"error\":{\"code\":401,\"errors\":[{\"reason\":\"authError\"}]}}";
  Sandbox().InjectFault("youtube.googleapis.com", kSessionPath, expired);
  Sandbox().ClearRequests();
  ASSERT_EQ(UploadAndWait(path, u"renewed", u"22", u"public"), 0) << Response();
  EXPECT_EQ(Sandbox().RequestsTo("oauth2.googleapis.com").size(), 2u)
      << "one refresh before the upload, one after the 401";
  const auto video = LastVideo();
  ASSERT_TRUE(video);
  EXPECT_TRUE(FileContent(video->filePath) == FileContent(path));
}

// A release during the transfer gives the upload up at once; the host hears of it once.
TEST_F(YouTubeCurrentTest, ReleaseDuringTheTransferCancelsIt) {
  SignIn();
  const std::string path = WriteVideo(8u << 20, 9);
  sandbox::Fault slow;
  slow.kind = sandbox::Fault::Kind::kThrottle;
  slow.bytes = 1u << 20;
  Sandbox().InjectFault("youtube.googleapis.com", kSessionPath, slow);
  ASSERT_EQ(uploader->Upload(u"slow", u"", u"", u"22", u"public", Abi(Wide(path))), 1);
  for (int i = 0; i < 300 && sink.Progress().size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto start = std::chrono::steady_clock::now();
  ReleaseYouTubeUploader(uploader);
  uploader = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{E_UPLOAD_CANCELLED});
  EXPECT_TRUE(Sandbox().Store().Videos("youtube").empty());
  uploader = CreateYouTubeUploader(&sink);  // for TearDown
}

// A refused call reaches the host: its status, Google's JSON error, no page address.
TEST_F(YouTubeCurrentTest, RefusedUploadsAreReported) {
  SignIn();
  const std::string path = WriteVideo(4096);
  // The title YouTube does not take.
  EXPECT_NE(UploadAndWait(path, u"a <b> title", u"22", u"public"), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 400);
  EXPECT_NE(Response().find("\"invalidTitle\""), std::string::npos) << Response();
  EXPECT_EQ(VideoUrl(), "");
  // The project's daily quota is used up.
  sandbox::Fault quota;
  quota.kind = sandbox::Fault::Kind::kStatus;
  quota.status = 403;
  quota.body =
      "{\"error\":{\"code\":403,\"message\":\"quota\",\"errors\":[{\"domain\":\"youtube.quota\","
      "\"reason\":\"quotaExceeded\"}]}}";
  Sandbox().InjectFault("youtube.googleapis.com", "/upload/youtube/v3/videos", quota);
  EXPECT_EQ(UploadAndWait(path, u"over quota", u"22", u"public"), E_FAIL);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 403);
  EXPECT_NE(Response().find("\"quotaExceeded\""), std::string::npos) << Response();
  EXPECT_EQ(VideoUrl(), "");
  // An expired access token the service can no longer renew.
  ASSERT_TRUE(Sandbox().ExpireToken(AccessToken()));
  ASSERT_TRUE(Sandbox().Store().Revoke(Text(uploader->GetRefreshToken())));
  EXPECT_EQ(UploadAndWait(path, u"late", u"22", u"public"), static_cast<int32_t>(0x80070005u));
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 401);
  EXPECT_NE(Response().find("\"authError\""), std::string::npos) << Response();
  EXPECT_EQ(VideoUrl(), "");
  EXPECT_TRUE(Sandbox().Store().Videos("youtube").empty());
  EXPECT_EQ(sink.CompletionResults().size(), 3u);
  // Without any sign-in there is nothing to start.
  RecordingSink otherSink;
  IOnlineUploader* signedOut = CreateYouTubeUploader(&otherSink);
  EXPECT_EQ(signedOut->Upload(u"t", u"d", u"", u"22", u"public", Abi(Wide(path))), 0);
  EXPECT_TRUE(otherSink.Events().empty());
  ReleaseYouTubeUploader(signedOut);
}

TEST_F(YouTubeCurrentTest, PlaylistsCreatedFoundByTitleAndFilled) {
  SignIn();
  const OU_WCHAR* id = nullptr;
  for (int i = 0; i < 51; ++i) {
    const std::u16string title = u"list " + Wide(std::to_string(i));
    ASSERT_EQ(uploader->CreatePlaylist(Abi(title), u"", &id), 1);
  }
  const std::string made = Text(id);
  EXPECT_TRUE(made.starts_with("PL")) << made;
  // An answer that names no id: the playlist is looked up by its title, past the first page.
  sandbox::Fault noId;
  noId.kind = sandbox::Fault::Kind::kGarbageBody;
  noId.body = "{}";
  Sandbox().InjectFault("youtube.googleapis.com", "/youtube/v3/playlists", noId);
  ASSERT_EQ(uploader->CreatePlaylist(u"Summer \"trip\" ✓", u"for the summer", &id), 1);
  const std::string found = Text(id);
  EXPECT_TRUE(found.starts_with("PL") && found != made) << found;
  std::vector<std::string> pageTokens;
  for (const sandbox::Request& r : Sandbox().RequestsTo("youtube.googleapis.com"))
    if (r.method == "GET" && r.path == "/youtube/v3/playlists")
      pageTokens.push_back(Parameter("?" + r.query, "pageToken"));
  EXPECT_EQ(pageTokens.size(), 2u);

  ASSERT_EQ(UploadAndWait(WriteVideo(4096), u"clip", u"", u""), 0);
  const std::u16string videoId = Wide(VideoIdOf(VideoUrl()));
  EXPECT_EQ(uploader->AddToPlaylist(Abi(videoId), Abi(Wide(found))), 1);
  EXPECT_EQ(uploader->AddToPlaylist(u"nosuchvideo", Abi(Wide(found))), 0);
  EXPECT_EQ(uploader->AddToPlaylist(Abi(videoId), u"PLnosuchlist"), 0);
}

}  // namespace
}  // namespace onlineupload
