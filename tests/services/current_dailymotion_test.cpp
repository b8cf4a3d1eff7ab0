// current_dailymotion_test.cpp - the Dailymotion uploader on today's API against the in-process
// sandbox, made by the exported create function with the current generation chosen: sign-in with
// a checked state, refresh, the profile, channels page by page, and uploads published in one call.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "onlineupload/credentials.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "sandbox/consent_page.h"
#include "sandbox/generation.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/web_text.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/scoped_variable.h"

namespace onlineupload {
namespace {

using testing::RecordingSink;
using testing::ScopedVariable;

constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
const std::string kApiKey = ONLINEUPLOAD_DAILYMOTION_API_KEY;
const std::string kApiSecret = ONLINEUPLOAD_DAILYMOTION_API_SECRET;
const std::string kRedirect = "https://www.dailymotion.com/en";

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const OU_WCHAR* text) {
  return text == nullptr ? "(null)"
                         : platform::ConvertWideToUtf8(reinterpret_cast<const char16_t*>(text));
}
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}

std::string FormValue(const std::string& body, const std::string& name) {
  const auto fields = sandbox::FormFields::Parse(body);
  const std::string* value = fields ? fields->Find(name) : nullptr;
  return value != nullptr ? *value : "(absent)";
}

class CurrentDailymotionTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    uploader = CreateDailyMoUploader(&sink);
    ASSERT_NE(uploader, nullptr);
  }
  void TearDown() override {
    ReleaseDailyMoUploader(uploader);
    SandboxTest::TearDown();
  }

  std::string AuthorizeUrl() {
    OU_WCHAR buffer[321] = {0};
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    return Utf8(buffer);
  }

  // The browser's part of the sign-in: the address the consent page's choice leads to.
  std::string Consent(bool allow) {
    const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), allow);
    EXPECT_TRUE(redirect.starts_with(kRedirect + "?")) << redirect;
    return redirect;
  }

  int32_t HandleRedirect(const std::string& address, int32_t& signedIn) {
    return uploader->HandleRedirect(Abi(Wide(address)), &signedIn);
  }

  void SignIn() {
    int32_t signedIn = -1;
    ASSERT_EQ(HandleRedirect(Consent(true), signedIn), 1);
    ASSERT_EQ(signedIn, 1);
  }

  std::string AccessToken() {
    OU_WCHAR buffer[512] = {0};
    EXPECT_EQ(uploader->GetAccessToken(buffer), 1);
    return Utf8(buffer);
  }

  std::string VideoUrl() {
    OU_WCHAR buffer[256] = {u'x', 0};
    uploader->GetVideoUrl(buffer);
    return Utf8(buffer);
  }

  std::vector<sandbox::Request> ApiRequests(const std::string& path) {
    std::vector<sandbox::Request> found;
    for (sandbox::Request& request : Sandbox().RequestsTo("api.dailymotion.com")) {
      if (request.path == path) found.push_back(std::move(request));
    }
    return found;
  }

  int32_t UploadAndWait(const std::u16string& channel = u"news",
                        const std::u16string& privacy = u"public") {
    path = files.WriteFile("clip.mp4", content);
    EXPECT_EQ(uploader->Upload(Abi(u"Fête au lac"), Abi(u"Une description"), Abi(u"lac,été"),
                               Abi(channel), Abi(privacy), Abi(Wide(path))),
              1);
    return uploader->WaitForUpload();
  }

  std::optional<sandbox::StoredVideo> OnlyVideo() {
    const auto videos = Sandbox().Store().Videos("dailymotion");
    if (videos.size() != 1) return std::nullopt;
    return videos[0];
  }

  static sandbox::Fault Answer(int status, const std::string& body) {
    sandbox::Fault fault;
    fault.status = status;
    fault.body = body;
    return fault;
  }

  ScopedVariable generation{"ONLINEUPLOAD_API_DAILYMOTION", "current"};
  ScopedVariable redirect{"ONLINEUPLOAD_DAILYMOTION_REDIRECT_URI", std::nullopt};
  ScopedVariable kids{"ONLINEUPLOAD_DAILYMOTION_MADE_FOR_KIDS", std::nullopt};
  std::string content = testing::RandomContent(90000, 7);
  std::string path;
  testing::TemporaryDirectory files;
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(CurrentDailymotionTest, TheAuthorizationAddressAsksForManageVideosWithAFreshState) {
  const std::string first = AuthorizeUrl();
  const std::string prefix =
      "https://www.dailymotion.com/oauth/authorize?response_type=code"
      "&client_id=" +
      kApiKey +
      "&redirect_uri=https%3A%2F%2Fwww.dailymotion.com%2Fen"
      "&scope=manage_videos&state=";
  ASSERT_TRUE(first.starts_with(prefix)) << first;
  EXPECT_EQ(first.size(), prefix.size() + 22) << "a 128-bit state";
  EXPECT_LE(first.size(), 320u);
  EXPECT_NE(AuthorizeUrl().substr(prefix.size()), first.substr(prefix.size()));
}

TEST_F(CurrentDailymotionTest, SignInAllowedDeniedOrWithAnotherState) {
  // Allowed: the code is exchanged, and the grant is of today's API.
  SignIn();
  const auto exchanges = ApiRequests("/oauth/token");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(FormValue(exchanges[0].body, "grant_type"), "authorization_code");
  EXPECT_EQ(FormValue(exchanges[0].body, "redirect_uri"), kRedirect);
  EXPECT_EQ(FormValue(exchanges[0].body, "client_secret"), kApiSecret);
  sandbox::Grant token;
  ASSERT_EQ(Sandbox().Store().Check("dailymotion", "access_token", AccessToken(), &token),
            sandbox::GrantState::kValid);
  EXPECT_EQ(sandbox::GenerationOf(token), sandbox::kCurrentGeneration);
  EXPECT_EQ(token.scope, "manage_videos");
  EXPECT_EQ(Utf8(uploader->GetGrantedScope()), "manage_videos");

  // Denied: consumed, not signed in.
  int32_t signedIn = -1;
  EXPECT_EQ(HandleRedirect(Consent(false), signedIn), 1);
  EXPECT_EQ(signedIn, 0);

  // A redirect whose state is not this sign-in's is not ours: the sign-in keeps waiting and then
  // takes its own.
  const std::string own = Consent(true);
  const size_t state = own.find("state=") + 6;
  std::string other = own;
  other[state] = other[state] == 'A' ? 'B' : 'A';
  const std::string missing = own.substr(0, state - 7);
  for (const std::string& address :
       {other, missing, kRedirect + "?code=abc", std::string("https://www.dailymotion.com/"),
        "https://evil.example/en?" + own.substr(own.find('?') + 1)}) {
    signedIn = 5;
    EXPECT_EQ(HandleRedirect(address, signedIn), 0) << address;
    EXPECT_EQ(signedIn, 5);
  }
  EXPECT_EQ(HandleRedirect(own, signedIn), 1);
  EXPECT_EQ(signedIn, 1);
  EXPECT_EQ(HandleRedirect(own, signedIn), 0) << "a redirect is taken once";
  EXPECT_EQ(ApiRequests("/oauth/token").size(), 2u);
}

// The redirect address comes from the setting; the service's parameters follow its own query.
TEST_F(CurrentDailymotionTest, TheCallbackIsTheSettingsWithItsOwnQueryKept) {
  ScopedVariable callback("ONLINEUPLOAD_DAILYMOTION_REDIRECT_URI", "https://app.example/cb?x=1");
  const std::string url = AuthorizeUrl();
  EXPECT_NE(url.find("&redirect_uri=https%3A%2F%2Fapp.example%2Fcb%3Fx%3D1&"), std::string::npos)
      << url;
  const std::string state = url.substr(url.find("&state=") + 7);
  int32_t signedIn = 5;
  EXPECT_EQ(
      HandleRedirect("https://app.example/cb?x=1?error=access_denied&state=" + state, signedIn), 0);
  EXPECT_EQ(
      HandleRedirect("https://app.example/cb?x=1&error=access_denied&state=" + state, signedIn), 1);
  EXPECT_EQ(signedIn, 0);
}

TEST_F(CurrentDailymotionTest, AStoredRefreshTokenSignsInUntilItIsRevoked) {
  SignIn();
  const std::string stored = Utf8(uploader->GetRefreshToken());
  const std::string before = AccessToken();
  IOnlineUploader* later = CreateDailyMoUploader(&sink);
  EXPECT_EQ(later->SetRefreshToken(Abi(Wide(stored))), 1);
  OU_WCHAR token[512] = {0};
  later->GetAccessToken(token);
  EXPECT_NE(Utf8(token), before);
  EXPECT_EQ(Sandbox().Store().Check("dailymotion", "access_token", Utf8(token)),
            sandbox::GrantState::kValid);
  EXPECT_EQ(FormValue(ApiRequests("/oauth/token").back().body, "grant_type"), "refresh_token");

  ASSERT_TRUE(Sandbox().Store().Revoke(stored));
  EXPECT_EQ(later->SetRefreshToken(Abi(Wide(stored))), 0);
  ReleaseDailyMoUploader(later);
}

TEST_F(CurrentDailymotionTest, TheProfileLimitsAndTokenLifetime) {
  double bytes = 0, seconds = 0;
  EXPECT_EQ(uploader->GetUploadLimits(&bytes, &seconds), 1);
  EXPECT_EQ(bytes, 4000000000.0);
  EXPECT_EQ(seconds, 7200.0);
  OU_WCHAR name[256] = {0};
  EXPECT_EQ(uploader->GetUserName(name), 0) << "not signed in";
  SignIn();
  EXPECT_EQ(uploader->GetUserName(name), 1);
  EXPECT_EQ(Utf8(name), "x1d3m0u");
  EXPECT_EQ(uploader->GetDisplayName(name), 1);
  EXPECT_EQ(Utf8(name), "Demo User");
  const auto me = ApiRequests("/me");
  ASSERT_EQ(me.size(), 1u) << "read once";
  EXPECT_EQ(me[0].query, "fields=id,screenname");
  const int32_t lifetime = uploader->GetTokenLifetime(Abi(Wide(AccessToken())));
  EXPECT_GT(lifetime, 35990);
  EXPECT_LE(lifetime, 36000);
  EXPECT_EQ(uploader->GetTokenLifetime(Abi(u"another")), -1);
}

TEST_F(CurrentDailymotionTest, CategoriesAreEveryPageOfTheChannelList) {
  ASSERT_EQ(uploader->LoadCategories(), 0);
  const auto& channels = sandbox::dailymotion::Channels();
  ASSERT_EQ(uploader->GetCategoryCount(), static_cast<int32_t>(channels.size()));
  OU_WCHAR text[4096];
  ASSERT_EQ(uploader->GetCategoryId(3, text), 0);
  EXPECT_EQ(Utf8(text), channels[3].id);
  ASSERT_EQ(uploader->GetCategoryName(3, text), 0);
  EXPECT_EQ(Utf8(text), channels[3].name);
  EXPECT_EQ(ApiRequests("/channels").at(0).query, "fields=id,name&limit=100&page=1");

  // Two pages that say more follow, then the service's own page.
  Sandbox().ClearRequests();
  Sandbox().InjectFault(
      "api.dailymotion.com", "/channels",
      Answer(200, R"({"page":1,"has_more":true,"list":[{"id":"a","name":"A"}]})"));
  Sandbox().InjectFault(
      "api.dailymotion.com", "/channels",
      Answer(200, R"({"page":2,"has_more":true,"list":[{"id":"b","name":"B"}]})"));
  ASSERT_EQ(uploader->LoadCategories(), 0);
  const auto pages = ApiRequests("/channels");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2].query, "fields=id,name&limit=100&page=3");
  EXPECT_EQ(uploader->GetCategoryCount(), 2) << "page 3 is past the end of the list";
  ASSERT_EQ(uploader->GetCategoryId(1, text), 0);
  EXPECT_EQ(Utf8(text), "b");

  Sandbox().InjectFault("api.dailymotion.com", "/channels",
                        Answer(500, R"({"error":{"code":500,"message":"down"}})"));
  EXPECT_EQ(uploader->LoadCategories(), kFail);
  EXPECT_EQ(uploader->GetCategoryCount(), 0);
}

TEST_F(CurrentDailymotionTest, AnUploadIsPublishedInOneCallWithExactlyTheMetadataGiven) {
  SignIn();
  ASSERT_EQ(UploadAndWait(u"news", u"public"), 0);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  const auto video = OnlyVideo();
  ASSERT_TRUE(video);
  EXPECT_EQ(sandbox::GenerationOf(*video), sandbox::kCurrentGeneration);
  EXPECT_EQ(video->title, "Fête au lac");
  EXPECT_EQ(video->description, "Une description");
  EXPECT_EQ(video->size, content.size());
  const std::map<std::string, std::string> metadata = {{"channel", "news"},
                                                       {"tags", "lac,été"},
                                                       {"published", "true"},
                                                       {"private", "false"},
                                                       {"is_created_for_kids", "false"},
                                                       {"generation", "current"}};
  EXPECT_EQ(video->metadata, metadata);
  EXPECT_EQ(VideoUrl(), "https://www.dailymotion.com/video/" + video->id);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  const sandbox::Response page = Sandbox().Dispatch(
      sandbox::BrowserRequest("www.dailymotion.com", "/video/" + video->id, true));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Fête au lac"), std::string::npos) << page.body;

  const auto creations = ApiRequests("/me/videos");
  ASSERT_EQ(creations.size(), 1u);
  EXPECT_EQ(creations[0].query, "fields=id,private_id");
  EXPECT_EQ(*creations[0].Find("Authorization"), "Bearer " + AccessToken());
  for (const sandbox::Request& request : Sandbox().RequestsTo("dailymotion"))
    EXPECT_TRUE(request.secure) << request.Host() << request.path;
}

TEST_F(CurrentDailymotionTest, APrivateVideosAddressIsItsPrivateIdsAndKidsComeFromTheSetting) {
  SignIn();
  ScopedVariable madeForKids("ONLINEUPLOAD_DAILYMOTION_MADE_FOR_KIDS", "true");
  ASSERT_EQ(UploadAndWait(u"music", u"private"), 0);
  const auto video = OnlyVideo();
  ASSERT_TRUE(video);
  EXPECT_EQ(video->metadata.at("private"), "true");
  EXPECT_EQ(video->metadata.at("is_created_for_kids"), "true");
  const std::string privateId = video->metadata.at("private_id");
  ASSERT_FALSE(privateId.empty());
  EXPECT_EQ(VideoUrl(), "https://www.dailymotion.com/video/" + privateId);
  const sandbox::Response page = Sandbox().Dispatch(
      sandbox::BrowserRequest("www.dailymotion.com", "/video/" + privateId, true));
  EXPECT_EQ(page.status, 200);

  ScopedVariable unclear("ONLINEUPLOAD_DAILYMOTION_MADE_FOR_KIDS", "maybe");
  EXPECT_EQ(uploader->Upload(Abi(u"t"), Abi(u""), Abi(u""), Abi(u"music"), Abi(u"public"),
                             Abi(Wide(path))),
            0)
      << "the service must be told; an unclear setting is not guessed at";
}

TEST_F(CurrentDailymotionTest, APublishRefusedForAMissingChannelIsAFailureWithNoAddress) {
  SignIn();
  EXPECT_EQ(UploadAndWait(u""), kFail);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kFail});
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 400);
  uint32_t size = 0;
  uploader->GetResponse(nullptr, &size);
  std::string response(size, '\0');
  uploader->GetResponse(response.data(), &size);
  EXPECT_NE(response.find("missing_required_parameter"), std::string::npos) << response;
  EXPECT_EQ(VideoUrl(), "");
  EXPECT_TRUE(Sandbox().Store().Videos("dailymotion").empty());
  EXPECT_EQ(ApiRequests("/me/videos").size(), 1u) << "never repeated";
}

TEST_F(CurrentDailymotionTest, AnAccessTokenThatExpiresDuringTheUploadIsRenewedOnce) {
  SignIn();
  // The token renewed at the start expires once the file is in.
  Sandbox().SetReporter([this](const sandbox::Request& request, int) {
    if (request.path != "/upload") return;
    for (const sandbox::Grant& grant : Sandbox().Store().Grants("dailymotion"))
      if (grant.kind == "access_token") Sandbox().Store().Expire(grant.value);
  });
  ASSERT_EQ(UploadAndWait(), 0);
  Sandbox().SetReporter(nullptr);
  ASSERT_TRUE(OnlyVideo());
  const auto creations = ApiRequests("/me/videos");
  ASSERT_EQ(creations.size(), 2u);
  EXPECT_NE(*creations[0].Find("Authorization"), *creations[1].Find("Authorization"));
  // The exchange, the renewal before the upload and the one after the expiry.
  EXPECT_EQ(ApiRequests("/oauth/token").size(), 3u);
  EXPECT_EQ(VideoUrl(), "https://www.dailymotion.com/video/" + OnlyVideo()->id);
}

TEST_F(CurrentDailymotionTest, AFailedFilePostIsTriedAgainWithANewUploadAddress) {
  SignIn();
  Sandbox().InjectFault("upload.dailymotion.com", "/upload", Answer(503, "busy"));
  ASSERT_EQ(UploadAndWait(), 0);
  EXPECT_EQ(ApiRequests("/file/upload").size(), 2u);
  const auto posts = Sandbox().RequestsTo("upload.dailymotion.com");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[0].query, posts[1].query);
  ASSERT_TRUE(OnlyVideo());
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
}

TEST_F(CurrentDailymotionTest, WithoutASignInNothingIsUploaded) {
  path = files.WriteFile("clip.mp4", content);
  EXPECT_EQ(uploader->Upload(Abi(u"t"), Abi(u""), Abi(u""), Abi(u"news"), Abi(u"public"),
                             Abi(Wide(path))),
            0);
  EXPECT_TRUE(Sandbox().Requests().empty());
}

}  // namespace
}  // namespace onlineupload
