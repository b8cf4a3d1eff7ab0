// current_facebook_uploader_test.cpp - the Facebook uploader on today's Graph API against the
// in-process sandbox, through the exported create function: sign-in, the Page, limits, the
// resumable upload and its publishing on the Page.
#include <gtest/gtest.h>

#include <string>

#include "onlineupload/credentials.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "sandbox/generation.h"
#include "sandbox/server/http_server.h"
#include "support/local_servers.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

using testing::RecordingSink;
using testing::ScopedEnvironment;

constexpr const char* kKitchenId = "104552338961422";
constexpr const char* kBikeShopId = "108813476200934";
constexpr int32_t kNoPageStatus = static_cast<int32_t>(0x80070005u);
constexpr size_t kLargeFile = 64u << 20;

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const OU_WCHAR* text) {
  return platform::ConvertWideToUtf8(reinterpret_cast<const char16_t*>(text));
}
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}

// The value of a query parameter in an address (undecoded); empty when absent.
std::string QueryValue(const std::string& address, const std::string& name) {
  const size_t at = address.find("&" + name + "=") != std::string::npos
                        ? address.find("&" + name + "=")
                        : address.find("?" + name + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + name.size() + 2;
  return address.substr(start, address.find_first_of("&#", start) - start);
}

class CurrentFacebookUploaderTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    uploader = CreateFacebookUploader(&sink);
    ASSERT_NE(uploader, nullptr);
  }
  void TearDown() override {
    ReleaseFacebookUploader(uploader);
    SandboxTest::TearDown();
  }

  std::string AuthorizeUrl() {
    OU_WCHAR buffer[320] = {};
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    return Utf8(buffer);
  }

  // The browser's part of the sign-in: the login-success address the dialog ends on.
  std::string Consent(bool allow, const std::string& account = "") {
    const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), allow, account);
    EXPECT_FALSE(redirect.empty());
    return redirect;
  }

  int32_t Handle(const std::string& address, int32_t* signedIn) {
    return uploader->HandleRedirect(Abi(Wide(address)), signedIn);
  }

  void SignIn(const std::string& account = "") {
    int32_t signedIn = -1;
    ASSERT_EQ(Handle(Consent(true, account), &signedIn), 1);
    ASSERT_EQ(signedIn, 1);
  }

  std::string Text(OU_FLAG (IOnlineUploader::*get)(OU_WCHAR*), OU_FLAG expected = 1) {
    OU_WCHAR buffer[4096] = {u'?', 0};
    EXPECT_EQ((uploader->*get)(buffer), expected);
    return Utf8(buffer);
  }

  std::string VideoUrl() {
    OU_WCHAR buffer[1024] = {0};
    uploader->GetVideoUrl(buffer);
    return Utf8(buffer);
  }

  std::string Response() {
    uint32_t size = 0;
    uploader->GetResponse(nullptr, &size);
    std::string text(size, '\0');
    uploader->GetResponse(text.data(), &size);
    return text.c_str();
  }

  // Uploads path and waits for the end: the completion's status.
  int32_t UploadAndWait(const std::string& path, const std::u16string& title = u"t",
                        const std::u16string& description = u"d") {
    EXPECT_EQ(uploader->Upload(Abi(title), Abi(description), u"", u"", u"", Abi(Wide(path))), 1);
    EXPECT_TRUE(sink.WaitForCompletion(60000));
    return uploader->WaitForUpload();
  }

  size_t RequestsStartingWith(const std::string& prefix, const std::string& method) {
    size_t count = 0;
    for (const sandbox::Request& request : Sandbox().RequestsTo("graph.facebook.com"))
      if (request.path.starts_with(prefix) && request.method == method) ++count;
    return count;
  }

  ScopedEnvironment current{"ONLINEUPLOAD_API_FACEBOOK", "current"};
  testing::TemporaryDirectory files;
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(CurrentFacebookUploaderTest, TheDialogAddressIsVersionedCarriesStateAndFitsTheBuffer) {
  const std::string url = AuthorizeUrl();
  EXPECT_EQ(url.rfind("https://www.facebook.com/v21.0/dialog/oauth?client_id=", 0), 0u) << url;
  EXPECT_LT(url.size(), 320u);
  EXPECT_EQ(QueryValue(url, "response_type"), "code");
  EXPECT_EQ(QueryValue(url, "scope"),
            "pages_show_list%2Cpages_read_engagement%2Cpages_manage_posts");
  EXPECT_EQ(QueryValue(url, "redirect_uri"),
            "https%3A%2F%2Fwww.facebook.com%2Fconnect%2Flogin_success.html");
  EXPECT_EQ(QueryValue(url, "state").size(), 22u);
  EXPECT_NE(QueryValue(url, "state"), QueryValue(AuthorizeUrl(), "state")) << "fresh each time";
  ScopedEnvironment version("ONLINEUPLOAD_FACEBOOK_GRAPH_VERSION", "v19.0");
  EXPECT_EQ(AuthorizeUrl().rfind("https://www.facebook.com/v19.0/dialog/oauth?", 0), 0u);
}

TEST_F(CurrentFacebookUploaderTest, AllowingGivesTheLongLivedUserTokenAndThePage) {
  SignIn();
  const std::string token = Text(&IOnlineUploader::GetAccessToken);
  sandbox::Grant grant;
  ASSERT_EQ(Sandbox().Store().Check("facebook", "access_token", token, &grant),
            sandbox::GrantState::kValid)
      << "the user token itself, not the answer: " << token;
  EXPECT_GT(grant.expires - grant.issued, std::chrono::hours(24 * 59)) << "the long-lived one";
  const std::u16string wide = Wide(token);
  const int32_t lifetime = uploader->GetTokenLifetime(Abi(wide));
  EXPECT_GT(lifetime, 59 * 24 * 3600);
  EXPECT_LE(lifetime, 60 * 24 * 3600 + 5);
  EXPECT_EQ(uploader->GetTokenLifetime(u"another"), -1);
  EXPECT_EQ(uploader->GetTokenLifetime(nullptr), 0);
  EXPECT_EQ(sandbox::GenerationOf(grant), "current");
  EXPECT_EQ(Text(&IOnlineUploader::GetUserName), kKitchenId);
  EXPECT_EQ(Text(&IOnlineUploader::GetDisplayName), "Demo Kitchen");
  for (const sandbox::Request& request : Sandbox().RequestsTo("graph.facebook.com"))
    EXPECT_EQ(request.method, "GET") << request.path;
}

// Either denial form ends the sign-in without a token; an address with another state is not
// this sign-in's and leaves it waiting for its own.
TEST_F(CurrentFacebookUploaderTest, RefusalsEndTheSignInAndAWrongStateIsNotOurs) {
  struct Case {
    const char* name;
    const char* parameters;  // "STATE" stands for the address's own state
    int32_t handled;
    int32_t signedIn;
  };
  const Case cases[] = {
      {"access_denied", "error=access_denied&error_code=200&state=STATE", 1, 0},
      {"user_denied", "error_reason=user_denied&state=STATE", 1, 0},
      {"wrong state", "code=abc&state=WRONG0123456789abcdefg", 0, -1},
      {"no state", "code=abc", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string state = QueryValue(AuthorizeUrl(), "state");
    std::string parameters = c.parameters;
    if (const size_t at = parameters.find("STATE"); at != std::string::npos)
      parameters.replace(at, 5, state);
    Sandbox().ClearRequests();
    int32_t signedIn = -1;
    EXPECT_EQ(Handle("https://www.facebook.com/connect/login_success.html?" + parameters + "#_=_",
                     &signedIn),
              c.handled);
    EXPECT_EQ(signedIn, c.signedIn);
    EXPECT_TRUE(Sandbox().RequestsTo("graph.facebook.com").empty()) << "nothing exchanged";
  }
  int32_t signedIn = -1;
  const std::string allowed = Consent(true);
  EXPECT_EQ(Handle(allowed.substr(0, allowed.find("&state=")) + "&state=x", &signedIn), 0);
  EXPECT_EQ(Handle(allowed, &signedIn), 1) << "still waiting for its own answer";
  EXPECT_EQ(signedIn, 1);
  int32_t denied = -1;
  EXPECT_EQ(Handle(Consent(false), &denied), 1);
  EXPECT_EQ(denied, 0) << "the sandbox's own denial";
}

TEST_F(CurrentFacebookUploaderTest, ThePageSettingChoosesByIdOrExactName) {
  struct Case {
    const char* setting;
    const char* id;
    const char* name;
  };
  const Case cases[] = {{"", kKitchenId, "Demo Kitchen"},
                        {"Demo Bike Shop", kBikeShopId, "Demo Bike Shop"},
                        {kBikeShopId, kBikeShopId, "Demo Bike Shop"},
                        {"Demo", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ScopedEnvironment page("ONLINEUPLOAD_FACEBOOK_PAGE", c.setting);
    SignIn();
    EXPECT_EQ(Text(&IOnlineUploader::GetUserName), c.id);
    EXPECT_EQ(Text(&IOnlineUploader::GetDisplayName), c.name);
  }
}

// The Graph has no refresh token: the long-lived user token is what a host keeps, and it restores
// the sign-in, its Page chosen anew, until the Graph no longer takes it.
TEST_F(CurrentFacebookUploaderTest, TheKeptUserTokenRestoresTheSignInUntilRevoked) {
  EXPECT_EQ(Utf8(uploader->GetRefreshToken()), "") << "nothing to keep before a sign-in";
  SignIn();
  const std::string token = Utf8(uploader->GetRefreshToken());
  EXPECT_EQ(token, Text(&IOnlineUploader::GetAccessToken));
  ScopedEnvironment page("ONLINEUPLOAD_FACEBOOK_PAGE", "Demo Bike Shop");
  for (const bool revoked : {false, true}) {
    SCOPED_TRACE(revoked ? "revoked" : "valid");
    if (revoked) {
      ASSERT_TRUE(Sandbox().Store().Revoke(token));
    }
    RecordingSink otherSink;
    IOnlineUploader* restored = CreateFacebookUploader(&otherSink);
    EXPECT_EQ(restored->SetRefreshToken(Abi(Wide(token))), revoked ? 0 : 1);
    OU_WCHAR name[256] = {u'?', 0};
    EXPECT_EQ(restored->GetUserName(name), revoked ? 0 : 1);
    if (!revoked) {
      EXPECT_EQ(Utf8(name), kBikeShopId);
    }
    EXPECT_EQ(Utf8(restored->GetRefreshToken()), revoked ? "" : token);
    const std::string path = files.WriteFile("kept.mp4", "content");
    EXPECT_EQ(restored->Upload(u"kept", u"d", u"", u"", u"", Abi(Wide(path))), revoked ? 0 : 1);
    if (!revoked) {
      EXPECT_TRUE(otherSink.WaitForCompletion(60000));
      EXPECT_EQ(restored->WaitForUpload(), 0);
    }
    ReleaseFacebookUploader(restored);
  }
  const auto videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].accountId, kBikeShopId);
  EXPECT_EQ(uploader->SetRefreshToken(u"not-a-token"), 0);
  EXPECT_EQ(Utf8(uploader->GetRefreshToken()), "") << "a refused token signs out";
}

TEST_F(CurrentFacebookUploaderTest, AnAccountWithoutPagesSignsInButEveryUploadFails) {
  sandbox::Account lonely;
  lonely.service = "facebook";
  lonely.id = "100009999999999";
  lonely.name = "No Pages";
  Sandbox().AddAccount(lonely);
  SignIn("No Pages");
  EXPECT_EQ(Text(&IOnlineUploader::GetUserName), "");
  const std::string path = files.WriteFile("clip.mp4", "content");
  EXPECT_EQ(UploadAndWait(path), kNoPageStatus);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kNoPageStatus});
  EXPECT_NE(Response().find("No Facebook Page"), std::string::npos);
  EXPECT_EQ(VideoUrl(), "");
  EXPECT_EQ(RequestsStartingWith("/v21.0/", "POST"), 0u) << "no session opened";
}

TEST_F(CurrentFacebookUploaderTest, LimitsComeFromTheGraphElseTheDocumentedOnes) {
  double bytes = -1, seconds = -1;
  EXPECT_EQ(uploader->GetUploadLimits(&bytes, &seconds), 0) << "not signed in";
  EXPECT_EQ(bytes, -1);
  SignIn("Large Uploads");
  ASSERT_EQ(uploader->GetUploadLimits(&bytes, &seconds), 1);
  EXPECT_EQ(bytes, 10737418240.0);
  EXPECT_EQ(seconds, 14400.0);
  SignIn();
  ASSERT_EQ(uploader->GetUploadLimits(&bytes, &seconds), 1);
  EXPECT_EQ(bytes, 1073741824.0);
  EXPECT_EQ(seconds, 1200.0);
  sandbox::Fault noField;
  noField.status = 400;
  noField.body = R"j({"error":{"message":"(#100) Tried accessing nonexisting field)j"
                 R"j( (video_upload_limits)","type":"OAuthException","code":100}})j";
  Sandbox().InjectFault("graph.facebook.com", "/v21.0/me", noField);
  ASSERT_EQ(uploader->GetUploadLimits(&bytes, &seconds), 1);
  EXPECT_EQ(bytes, 10737418240.0) << "documented";
  EXPECT_EQ(seconds, 14400.0);
}

TEST_F(CurrentFacebookUploaderTest, A64MiBUploadIsPublishedOnTheChosenPageWithItsTexts) {
  ScopedEnvironment page("ONLINEUPLOAD_FACEBOOK_PAGE", "Demo Bike Shop");
  SignIn();
  const std::string content = testing::RandomContent(kLargeFile, 24);
  const std::string path = files.WriteFile("Ferienfilm.mp4", content);
  const std::u16string title = u"Caf\u00e9 \"&% \u65e5\u672c";
  const std::u16string description = u"a=b&c=%20 \"quoted\" \u00fc\nline two";
  ASSERT_EQ(UploadAndWait(path, title, description), 0) << Response();
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);

  const auto videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].accountId, kBikeShopId);
  EXPECT_EQ(videos[0].title, platform::ConvertWideToUtf8(title));
  EXPECT_EQ(videos[0].description, platform::ConvertWideToUtf8(description));
  EXPECT_EQ(videos[0].fileName, "Ferienfilm.mp4");
  EXPECT_EQ(sandbox::GenerationOf(videos[0]), "current");
  EXPECT_TRUE(testing::FileContent(videos[0].filePath) == content);
  EXPECT_EQ(RequestsStartingWith("/v21.0/upload:", "POST"), 1u) << "one request when nothing fails";

  const std::string address = VideoUrl();
  EXPECT_EQ(address, std::string("https://www.facebook.com/") + kBikeShopId + "/videos/" +
                         videos[0].id + "/");
  sandbox::Request get;
  get.secure = true;
  get.method = "GET";
  get.path = address.substr(std::string("https://www.facebook.com").size());
  get.target = get.path;
  get.headers = {{"Host", "www.facebook.com"}};
  const sandbox::Response shown = Sandbox().Dispatch(get);
  EXPECT_EQ(shown.status, 200);
  EXPECT_NE(shown.body.find("Caf\u00e9"), std::string::npos);
}

TEST_F(CurrentFacebookUploaderTest, ATransferCutAt60PercentResumesFromTheSessionsOffset) {
  SignIn();
  const std::string content = testing::RandomContent(kLargeFile, 60);
  const std::string path = files.WriteFile("cut.mp4", content);
  sandbox::Fault cut;
  cut.kind = sandbox::Fault::Kind::kCutAfterBytes;
  cut.bytes = kLargeFile * 6 / 10;
  Sandbox().InjectFault("graph.facebook.com", "/v21.0/upload:", cut);
  ASSERT_EQ(UploadAndWait(path), 0) << Response();
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  const auto videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_TRUE(testing::FileContent(videos[0].filePath) == content) << "stored byte for byte";
  EXPECT_EQ(RequestsStartingWith("/v21.0/upload:", "GET"), 1u) << "the offset asked once";
  std::vector<std::string> offsets;
  for (const sandbox::Request& request : Sandbox().RequestsTo("graph.facebook.com")) {
    if (!request.path.starts_with("/v21.0/upload:") || request.method != "POST") continue;
    offsets.push_back(request.Find("file_offset") ? *request.Find("file_offset") : "none");
    const std::string* authorization = request.Find("Authorization");
    EXPECT_TRUE(authorization && authorization->starts_with("OAuth "));
  }
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], "0");
  EXPECT_EQ(offsets[1], std::to_string(kLargeFile * 6 / 10)) << "from the session's offset";
  for (const testing::ProgressReport& report : sink.Progress())
    EXPECT_LE(report.fileBytesSent, kLargeFile);
  EXPECT_FALSE(VideoUrl().empty());
}

// A transient Graph error on the session's start is tried again after a wait; another error ends
// the upload with the service's answer.
TEST_F(CurrentFacebookUploaderTest, TheSessionStartIsTriedAgainOnlyAfterATransientError) {
  struct Case {
    const char* name;
    const char* error;
    int32_t completion;
    size_t starts;
  };
  const Case cases[] = {
      {"transient", R"({"error":{"message":"An unknown error","code":2,"is_transient":true}})", 0,
       2},
      {"rate limit", R"({"error":{"message":"(#4) Application request limit reached","code":4}})",
       0, 2},
      {"bad parameter", R"({"error":{"message":"(#100) Invalid parameter","code":100}})",
       static_cast<int32_t>(0x80004005u), 1},
  };
  SignIn();
  const std::string path = files.WriteFile("clip.mp4", "content");
  const std::string start = std::string("/v21.0/") + ONLINEUPLOAD_FACEBOOK_APP_ID + "/uploads";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox().ClearRequests();
    sandbox::Fault refusal;
    refusal.status = 400;
    refusal.body = c.error;
    Sandbox().InjectFault("graph.facebook.com", start, refusal);
    EXPECT_EQ(UploadAndWait(path), c.completion) << Response();
    EXPECT_EQ(RequestsStartingWith(start, "POST"), c.starts);
    if (c.completion != 0) {
      EXPECT_EQ(Response(), c.error);
      EXPECT_EQ(uploader->GetUploadHttpStatus(), 400);
    }
    Sandbox().ClearFaults();
  }
}

TEST_F(CurrentFacebookUploaderTest, ACancelledUploadPublishesNothingAndGivesNoAddress) {
  SignIn();
  const std::string path = files.WriteFile("long.mp4", testing::RandomContent(kLargeFile, 7));
  sink.CancelAtQuestion(3);
  EXPECT_EQ(UploadAndWait(path), static_cast<int32_t>(0x80040301u));
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{static_cast<int32_t>(0x80040301u)});
  EXPECT_EQ(VideoUrl(), "");
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
  EXPECT_EQ(RequestsStartingWith(std::string("/v21.0/") + kBikeShopId, "POST") +
                RequestsStartingWith(std::string("/v21.0/") + kKitchenId, "POST"),
            0u)
      << "no publishing";
}

TEST_F(CurrentFacebookUploaderTest, AnExpiredTokenIsAnsweredWith190AndReported) {
  SignIn();
  ASSERT_TRUE(Sandbox().ExpireToken(Text(&IOnlineUploader::GetAccessToken)));
  const std::string path = files.WriteFile("clip.mp4", "content");
  EXPECT_EQ(UploadAndWait(path), static_cast<int32_t>(0x80004005u));
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 400);
  EXPECT_NE(Response().find("\"code\":190"), std::string::npos) << Response();
  EXPECT_NE(Response().find("fbtrace_id"), std::string::npos);
  EXPECT_EQ(VideoUrl(), "");
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
}

}  // namespace
}  // namespace onlineupload
