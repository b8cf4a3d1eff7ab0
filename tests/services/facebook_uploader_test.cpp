// facebook_uploader_test.cpp - the Facebook uploader against the in-process sandbox, through the
// exported create function: sign-in, upload limits, upload, the video page and service errors.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "net/service_call.h"
#include "onlineupload/credentials.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/local_servers.h"
#include "support/named_pipe.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

using testing::RecordingSink;

constexpr int32_t kFileNotFoundStatus = static_cast<int32_t>(0x80070002u);

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return platform::ConvertWideToUtf8(wide); }
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
std::u16string Text(const OU_WCHAR* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

class FacebookUploaderTest : public testing::SandboxTest {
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
    OU_WCHAR buffer[320];
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    return Utf8(std::u16string(reinterpret_cast<const char16_t*>(buffer), 320).c_str());
  }

  // Runs the browser part of the sign-in and hands the final address to the uploader.
  int32_t SignIn(bool allow, const std::string& account = "") {
    const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), allow, account);
    EXPECT_FALSE(redirect.empty());
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn), 1);
    return signedIn;
  }

  std::string AccessToken() {
    OU_WCHAR buffer[4096];
    EXPECT_EQ(uploader->GetAccessToken(buffer), 1);
    return Utf8(Text(buffer));
  }

  std::string TokenValue() {
    const std::string answer = AccessToken();
    const size_t start = answer.find("access_token=");
    if (start == std::string::npos) return {};
    return answer.substr(start + 13, answer.find('&', start) - start - 13);
  }

  std::string WriteVideo(const std::string& content) {
    return files.WriteFile("holiday clip.mp4", content);
  }

  std::string Response() {
    uint32_t size = 0;
    uploader->GetResponse(nullptr, &size);
    std::string text(size, '\0');
    uploader->GetResponse(text.data(), &size);
    return text.c_str();
  }

  testing::TemporaryDirectory files;
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(FacebookUploaderTest, AuthorizeUrlNamesTheApplicationAndRedirect) {
  const std::string url = AuthorizeUrl();
  EXPECT_EQ(url.rfind("https://www.facebook.com/dialog/oauth?client_id=", 0), 0u);
  EXPECT_NE(url.find("&redirect_uri=https://www.facebook.com/connect/login_success.html"
                     "&scope=publish_stream,offline_access"),
            std::string::npos);
  OU_WCHAR buffer[320];
  for (OU_WCHAR& c : buffer) c = u'#';
  uploader->GetAuthorizeUrl(buffer);
  EXPECT_EQ(buffer[319], 0) << "the rest of the 320 characters is zero-filled";
}

TEST_F(FacebookUploaderTest, AllowingSignsInWithAValidToken) {
  EXPECT_EQ(SignIn(true), 1);
  const std::string token = TokenValue();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(Sandbox().Store().Check("facebook", "access_token", token),
            sandbox::GrantState::kValid);
  EXPECT_NE(AccessToken().find("&expires="), std::string::npos);
  EXPECT_EQ(uploader->GetRefreshToken(), nullptr);
}

// The denial carries error_code=200: no parameter named "code", so no sign-in and no exchange.
TEST_F(FacebookUploaderTest, DenyingIsConsumedWithoutSignIn) {
  EXPECT_EQ(SignIn(false), 0);
  EXPECT_EQ(AccessToken(), "");
  EXPECT_TRUE(Sandbox().RequestsTo("graph.facebook.com").empty()) << "nothing to exchange";
}

TEST_F(FacebookUploaderTest, OtherPagesKeepTheBrowserGoing) {
  for (const char16_t* page :
       {u"https://www.facebook.com/login.php?next=x",
        u"https://evil.example/?www.facebook.com/connect/login_success.html?code=stolen",
        u"https://m.example/www.facebook.com/connect/login_success.html?code=x"}) {
    int32_t signedIn = 5;
    EXPECT_EQ(uploader->HandleRedirect(Abi(page), &signedIn), 0) << Utf8(page);
    EXPECT_EQ(signedIn, 5);
  }
  EXPECT_TRUE(Sandbox().Requests().empty());
}

// The redirect's address without scheme counts up to index 10 ("https://" and two characters
// more), no further.
TEST_F(FacebookUploaderTest, TheRedirectCountsWhereItStartsAtIndexTenAtTheLatest) {
  const std::u16string page = u"www.facebook.com/connect/login_success.html?error=access_denied";
  const struct {
    std::u16string address;
    int32_t result;
    int32_t signedIn;
  } cases[] = {
      {u"https://ab" + page, 1, 0},
      {u"https://abc" + page, 0, 5},
  };
  for (const auto& c : cases) {
    int32_t signedIn = 5;
    EXPECT_EQ(uploader->HandleRedirect(Abi(c.address), &signedIn), c.result) << Utf8(c.address);
    EXPECT_EQ(signedIn, c.signedIn) << Utf8(c.address);
  }
  EXPECT_TRUE(Sandbox().Requests().empty());
}

TEST_F(FacebookUploaderTest, APercentEncodedCodeFollowedByAFragmentIsDecodedAndCut) {
  const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), true);
  const size_t start = redirect.find("code=") + 5;
  const std::string code = redirect.substr(start, redirect.find('#', start) - start);
  std::string encoded;
  for (unsigned char c : code) {
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02x", c);
    encoded += escape;
  }
  // The plain scheme puts the page at index 7, still recognised.
  const std::string address =
      "http://www.facebook.com/connect/login_success.html?code=" + encoded + "#_=_&more";
  int32_t signedIn = -1;
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(address)), &signedIn), 1);
  EXPECT_EQ(signedIn, 1);

  std::vector<sandbox::Request> exchanges = Sandbox().RequestsTo("graph.facebook.com");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(exchanges[0].path, "/oauth/access_token");
  EXPECT_NE(exchanges[0].body.find("&code=" + code), std::string::npos) << exchanges[0].body;
  EXPECT_EQ(exchanges[0].body.find('#'), std::string::npos);
  EXPECT_FALSE(TokenValue().empty());
}

// The error document the exchange stored goes to the service as data, and the host reads the
// service's own answer.
TEST_F(FacebookUploaderTest, AWrongSecretsErrorAnswerReachesTheServiceAsDataAndItsAnswerTheHost) {
  uploader->SetClientSecret(u"0123456789abcdef0123456789abcdef");
  EXPECT_EQ(SignIn(true), 1);
  const std::string stored = AccessToken();
  ASSERT_TRUE(stored.starts_with("{\"error\":{\"message\":\"Error validating client secret.\""))
      << stored;

  double maxBytes = -1, maxSeconds = -1;
  EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 0);
  EXPECT_EQ(maxBytes, -1);
  std::vector<sandbox::Request> graph = Sandbox().RequestsTo("graph.facebook.com");
  ASSERT_EQ(graph.size(), 2u) << "the limits call went out";
  EXPECT_EQ(graph[1].path, "/me");
  EXPECT_TRUE(
      graph[1].query.starts_with("fields=video_upload_limits&%7B%22error%22:%7B%22message%22:"
                                 "%22Error%20validating%20client%20secret.%22"))
      << graph[1].query;

  const std::string path = WriteVideo("content");
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", Abi(Wide(path))), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 400);
  EXPECT_NE(Response().find("An active access token must be used"), std::string::npos)
      << Response();
  ASSERT_EQ(Sandbox().RequestsTo("graph-video.facebook.com").size(), 1u);
  OU_WCHAR url[64] = {u'u', 0};
  uploader->GetVideoUrl(url);
  EXPECT_EQ(Text(url), u"u");
}

TEST_F(FacebookUploaderTest, UploadLimitsComeFromTheAccount) {
  struct Case {
    uint64_t size;
    uint32_t length;
    double expectedBytes;
  };
  const Case cases[] = {{1073741824, 1200, 1073741824.0},
                        {2147483647, 3600, 2147483647.0},
                        // Beyond the signed 32-bit range the answer is clamped to its end.
                        {10737418240ull, 7200, 2147483647.0}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "limits account " + std::to_string(++n);
    Sandbox().AddAccount(
        sandbox::Account{"facebook", "9000" + std::to_string(n), name, c.size, c.length, {}});
    ASSERT_EQ(SignIn(true, name), 1);
    double maxBytes = -1, maxSeconds = -1;
    ASSERT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1) << name;
    EXPECT_EQ(maxBytes, c.expectedBytes);
    EXPECT_EQ(maxSeconds, static_cast<double>(c.length));
  }
}

TEST_F(FacebookUploaderTest, LimitsWithoutSignInFailAndLeaveTheOutputs) {
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 0);
  EXPECT_EQ(maxBytes, -1);
  EXPECT_EQ(maxSeconds, -1);
}

TEST_F(FacebookUploaderTest, UploadPublishesTheVideoWithItsUtf8TitleAndDescription) {
  ASSERT_EQ(SignIn(true), 1);
  const std::string content = "\x00\x01video bytes\xff" + std::string(70000, 'v');
  const std::string path = WriteVideo(content);
  const std::u16string title = u"Été à Zürich — 東京 \"quoted\"";
  const std::u16string description = u"Line one\r\nline two: 50% off & more";

  ASSERT_EQ(uploader->Upload(Abi(title), Abi(description), u"tag1,tag2", u"Travel", u"private",
                             Abi(Wide(path))),
            1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});

  std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, Utf8(title));
  EXPECT_EQ(videos[0].description, Utf8(description));
  EXPECT_EQ(videos[0].size, content.size());

  OU_WCHAR url[512] = {0};
  uploader->GetVideoUrl(url);
  EXPECT_EQ(Utf8(Text(url)), "http://www.facebook.com/video/video.php?v=" + videos[0].id);
  EXPECT_NE(Response().find(videos[0].id), std::string::npos);

  // The page the address names exists and shows the title.
  ServiceCall page;
  page.host = "www.facebook.com";
  page.port = 80;
  page.path = "/video/video.php?v=" + videos[0].id;
  ServiceAnswer answer = PerformServiceCall(page);
  EXPECT_EQ(answer.statusCode, 200);
  EXPECT_NE(answer.body.find("Zürich"), std::string::npos);

  // Tags, category and privacy are not Facebook's: only title, description and file go out.
  std::vector<sandbox::Request> uploads = Sandbox().RequestsTo("graph-video.facebook.com");
  ASSERT_EQ(uploads.size(), 1u);
  const std::string& body = uploads[0].body;
  EXPECT_EQ(body.find("tag1"), std::string::npos);
  EXPECT_EQ(body.find("Travel"), std::string::npos);
  EXPECT_EQ(body.find("private"), std::string::npos);
  EXPECT_NE(body.find("name=\"file\"; filename=\"holiday clip.mp4\"\r\n"
                      "Content-Type: application/octet-stream\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(body.find(files.Path()), std::string::npos) << "no directory names go out";
  EXPECT_EQ(videos[0].fileName, "holiday clip.mp4");
  EXPECT_EQ(videos[0].contentType, "application/octet-stream");
  EXPECT_EQ(uploads[0].path, "/me/videos");
  EXPECT_EQ(uploads[0].query, AccessToken());
}

TEST_F(FacebookUploaderTest, AFileTooLargeForTheSandboxsMemoryIsStoredByteForByte) {
  ASSERT_EQ(SignIn(true), 1);
  const std::string content = testing::RandomContent(testing::kBeyondMemoryUploadSize, 1);
  ASSERT_EQ(uploader->Upload(u"Large", u"", u"", u"", u"", Abi(Wide(WriteVideo(content)))), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200) << Response();
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].size, content.size());
  EXPECT_TRUE(testing::FileContent(videos[0].filePath) == content);
}

TEST_F(FacebookUploaderTest, AnExpiredTokenFailsAtTheServiceWithStatusAndBodyVisible) {
  ASSERT_EQ(SignIn(true), 1);
  ASSERT_TRUE(Sandbox().ExpireToken(TokenValue()));
  const std::string path = WriteVideo("content");
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", Abi(Wide(path))), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0) << "the transfer itself succeeded";
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 400);
  EXPECT_NE(Response().find("OAuthException"), std::string::npos);
  OU_WCHAR url[64] = {u'u', 0};
  uploader->GetVideoUrl(url);
  EXPECT_EQ(Text(url), u"u");
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
}

TEST_F(FacebookUploaderTest, ANamedPipeFailsTheUploadLikeAMissingFileAndReleaseReturns) {
  ASSERT_EQ(SignIn(true), 1);
  testing::NamedPipe pipe(files.Path() + "/live.mp4");
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", Abi(Wide(pipe.Path()))), 1);
  if (!sink.WaitForCompletion(10000)) {
    // Let a reader blocked in opening the pipe go on, so that the test ends.
    for (int tries = 0; tries < 50 && !sink.WaitForCompletion(100); ++tries)
      pipe.ReleaseWaitingReader();
    FAIL() << "the upload of a pipe without a writer did not end";
  }
  EXPECT_EQ(uploader->WaitForUpload(), kFileNotFoundStatus);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kFileNotFoundStatus});
  for (const std::string& event : sink.Events()) EXPECT_NE(event, "file-begin");
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
  ReleaseFacebookUploader(uploader);
  uploader = nullptr;
}

TEST_F(FacebookUploaderTest, ASecondUploadWhileTheFirstRunsIsRefused) {
  ASSERT_EQ(SignIn(true), 1);
  sandbox::Fault delay;
  delay.kind = sandbox::Fault::Kind::kDelay;
  delay.milliseconds = 1500;
  Sandbox().InjectFault("graph-video.facebook.com", "/me/videos", delay);
  const std::string path = WriteVideo("first");
  ASSERT_EQ(uploader->Upload(u"first", u"", u"", u"", u"", Abi(Wide(path))), 1);
  EXPECT_EQ(uploader->Upload(u"second", u"", u"", u"", u"", Abi(Wide(path))), 0);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, "first");
}

}  // namespace
}  // namespace onlineupload

namespace onlineupload {
namespace {

TEST_F(FacebookUploaderTest, ATokenTooLongForTheUploadAddressIsNeverReplacedByTheOldOne) {
  ASSERT_EQ(SignIn(true), 1);
  const std::string path = WriteVideo("content");
  ASSERT_EQ(uploader->Upload(u"first", u"", u"", u"", u"", Abi(Wide(path))), 1);
  ASSERT_EQ(uploader->WaitForUpload(), 0);

  // A second sign-in whose answer is longer than an address component may be.
  sandbox::Fault longAnswer;
  longAnswer.kind = sandbox::Fault::Kind::kStatus;
  longAnswer.status = 200;
  longAnswer.body = "access_token=" + std::string(300, 'T') + "&expires=5183999";
  Sandbox().InjectFault("graph.facebook.com", "/oauth/access_token", longAnswer);
  ASSERT_EQ(SignIn(true), 1);
  ASSERT_EQ(AccessToken(), longAnswer.body);

  EXPECT_EQ(uploader->Upload(u"second", u"", u"", u"", u"", Abi(Wide(path))), 0);
  EXPECT_EQ(Sandbox().RequestsTo("graph-video.facebook.com").size(), 1u) << "nothing sent";
  EXPECT_EQ(Sandbox().Store().Videos("facebook").size(), 1u);
}

}  // namespace
}  // namespace onlineupload

namespace onlineupload {
namespace {

TEST_F(FacebookUploaderTest, CodeCountsOnlyAsAParameterName) {
  const std::string page = "https://www.facebook.com/connect/login_success.html";
  const struct {
    std::string address;
    int32_t signedIn;
    std::string exchangedCode;  // empty: no exchange
  } cases[] = {
      {page + "?error=access_denied&error_code=200&error_description=The+user+denied+your+request."
              "&error_reason=user_denied#_=_",
       0, ""},
      {page + "?xcode=1&barcode=2", 0, ""},
      {page + "?error_code%3D200", 0, ""},
      {page + "?code=first#_=_", 1, "first"},
      {page + "?state=s&code=second#_=_", 1, "second"},
      {page + "#code=third", 1, "third"},
      {page + "?error_code=1&code=fourth", 1, "fourth"},
  };
  size_t exchanges = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(c.address)), &signedIn), 1);
    EXPECT_EQ(signedIn, c.signedIn);
    const std::vector<sandbox::Request> sent = Sandbox().RequestsTo("graph.facebook.com");
    if (c.exchangedCode.empty()) {
      EXPECT_EQ(sent.size(), exchanges);
      continue;
    }
    ASSERT_EQ(sent.size(), ++exchanges);
    EXPECT_TRUE(sent.back().body.ends_with("&code=" + c.exchangedCode)) << sent.back().body;
  }
}

// The exchange's body, field by field, as the service received it; the code passes through the
// reserved-character encoder, so a crafted code cannot add a parameter.
TEST_F(FacebookUploaderTest, TheExchangeSendsItsFieldsInOrderWithTheCodeEncoded) {
  const std::string address =
      "https://www.facebook.com/connect/login_success.html?code=AQ%2Bx%3D1%26client_id%3D9/z#_=_";
  int32_t signedIn = -1;
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(address)), &signedIn), 1);
  const std::vector<sandbox::Request> sent = Sandbox().RequestsTo("graph.facebook.com");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].target, "/oauth/access_token");
  EXPECT_EQ(*sent[0].Find("Content-Type"), "application/x-www-form-urlencoded");
  const std::string body =
      std::string("client_id=") + ONLINEUPLOAD_FACEBOOK_APP_ID +
      "&redirect_uri=https%3A%2F%2Fwww.facebook.com%2Fconnect%2Flogin_success.html"
      "&client_secret=" +
      ONLINEUPLOAD_FACEBOOK_APP_SECRET + "&code=AQ%2Bx%3D1%26client_id%3D9%2Fz";
  EXPECT_EQ(sent[0].body, body);
  EXPECT_TRUE(sent[0].raw.ends_with("\r\n\r\n" + body));
  EXPECT_EQ(*sent[0].Find("Content-Length"), std::to_string(body.size()));
}

TEST_F(FacebookUploaderTest, AnExchangeThatIsNotSentKeepsTheTokens) {
  ASSERT_EQ(SignIn(true), 1);
  const std::string before = AccessToken();
  ASSERT_FALSE(TokenValue().empty());
  const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), true);
  {
    testing::ScopedEnvironment nowhere("ONLINEUPLOAD_CONNECT_TO",
                                       "graph.facebook.com:443:127.0.0.1:1");
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn), 1);
    EXPECT_EQ(signedIn, 1);
  }
  EXPECT_EQ(AccessToken(), before);
  double maxBytes = 0, maxSeconds = 0;
  EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1) << "the old sign-in still works";
}

TEST_F(FacebookUploaderTest, LimitsAnswersAreReadAsUnsignedAndNeedBothFields) {
  ASSERT_EQ(SignIn(true), 1);
  const struct {
    std::string body;
    int32_t result;
    double maxBytes, maxSeconds;
  } cases[] = {
      {"{\"video_upload_limits\":{\"length\":-1,\"size\":-1},\"id\":\"1\"}", 1, 4294967295.0,
       4294967295.0},
      {"{\"video_upload_limits\":{\"length\":-2,\"size\":-2147483648},\"id\":\"1\"}", 1,
       2147483648.0, 4294967294.0},
      {"{\"video_upload_limits\":{\"length\":1200},\"id\":\"1\"}", 0, -7, -7},
      {"{\"video_upload_limits\":{\"size\":1200},\"id\":\"1\"}", 0, -7, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    sandbox::Fault answer;
    answer.status = 200;
    answer.body = c.body;
    Sandbox().InjectFault("graph.facebook.com", "/me", answer);
    double maxBytes = -7, maxSeconds = -7;
    EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), c.result);
    EXPECT_EQ(maxBytes, c.maxBytes);
    EXPECT_EQ(maxSeconds, c.maxSeconds);
  }
  const size_t calls = Sandbox().RequestsTo("graph.facebook.com").size();
  double maxSeconds = -7;
  EXPECT_EQ(uploader->GetUploadLimits(nullptr, &maxSeconds), 0);
  double maxBytes = -7;
  EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, nullptr), 0);
  EXPECT_EQ(maxSeconds, -7);
  EXPECT_EQ(maxBytes, -7);
  EXPECT_EQ(Sandbox().RequestsTo("graph.facebook.com").size(), calls) << "nothing asked";
}

TEST_F(FacebookUploaderTest, ASecondUploadAfterAFinishedOneGoesOut) {
  ASSERT_EQ(SignIn(true), 1);
  const std::string path = WriteVideo("content");
  ASSERT_EQ(uploader->Upload(u"first", u"", u"", u"", u"", Abi(Wide(path))), 1);
  ASSERT_EQ(uploader->WaitForUpload(), 0);
  ASSERT_EQ(uploader->Upload(u"second", u"", u"", u"", u"", Abi(Wide(path))), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 2u);
  EXPECT_EQ(videos[1].title, "second");
  EXPECT_EQ(sink.CompletionResults(), (std::vector<int32_t>{0, 0}));
  OU_WCHAR url[512] = {0};
  uploader->GetVideoUrl(url);
  EXPECT_EQ(Utf8(Text(url)), "http://www.facebook.com/video/video.php?v=" + videos[1].id);
}

// Whatever the status, the host gets it and the body as they came; an answer that is no success
// names no video, even when it holds an "id".
// Unsuccessful answers, and a successful one with an empty id, name no video.
TEST_F(FacebookUploaderTest, AnswersNamingNoVideoReachTheHostAsTheyAreAndGiveNoVideoAddress) {
  ASSERT_EQ(SignIn(true), 1);
  const std::string path = WriteVideo("content");
  const struct {
    int status;
    std::string id;
  } answers[] = {{409, "123456789012345"},
                 {429, "123456789012345"},
                 {500, "123456789012345"},
                 {302, "123456789012345"},
                 {200, ""}};
  for (const auto& [status, id] : answers) {
    SCOPED_TRACE(status);
    sandbox::Fault answer;
    answer.status = status;
    answer.body = "{\"id\":\"" + id + "\",\"status\":" + std::to_string(status) + "}";
    Sandbox().InjectFault("graph-video.facebook.com", "/me/videos", answer);
    ASSERT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", Abi(Wide(path))), 1);
    EXPECT_EQ(uploader->WaitForUpload(), 0);
    EXPECT_EQ(uploader->GetUploadHttpStatus(), status);
    EXPECT_EQ(Response(), answer.body);
    OU_WCHAR url[64] = {u'u', 0};
    uploader->GetVideoUrl(url);
    EXPECT_EQ(Text(url), u"u");
  }
  EXPECT_EQ(Sandbox().RequestsTo("graph-video.facebook.com").size(), std::size(answers))
      << "no redirect followed";
}

}  // namespace
}  // namespace onlineupload
