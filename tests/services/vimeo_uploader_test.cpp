// vimeo_uploader_test.cpp - the Vimeo uploader against the in-process sandbox, through the
// exported create function: sign-in, quota, upload with its metadata, failed transfers and
// completions, and two processes signing in within the same second.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/service_call.h"
#include "onlineupload/onlineupload.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "services/vimeo/oauth_signature.h"
#include "support/escaped_address.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

using testing::RecordingSink;

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return platform::ConvertWideToUtf8(wide); }
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
std::u16string Text(const OU_WCHAR* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The REST method a recorded request called, from its query.
std::string MethodOf(const sandbox::Request& request) {
  const size_t start = request.query.find("method=");
  if (start == std::string::npos) return "";
  return request.query.substr(start + 7, request.query.find('&', start) - start - 7);
}

class VimeoUploaderTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    uploader = CreateVimeoUploader(&sink);
    ASSERT_NE(uploader, nullptr);
  }
  void TearDown() override {
    ReleaseVimeoUploader(uploader);
    SandboxTest::TearDown();
  }

  std::string AuthorizeUrl() {
    OU_WCHAR buffer[320];
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    return Utf8(std::u16string(reinterpret_cast<const char16_t*>(buffer), 320).c_str());
  }

  // The address the browser reaches after the consent page, Allow or Deny chosen.
  std::string ConsentAnswer(bool allow, const std::string& account = "") {
    const std::string next = Sandbox().FollowConsent(AuthorizeUrl(), allow, account);
    EXPECT_FALSE(next.empty());
    return next;
  }

  int32_t Redirect(const std::string& address, int32_t expectedResult = 1) {
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(address)), &signedIn), expectedResult) << address;
    return signedIn;
  }

  int32_t SignIn(const std::string& account = "") { return Redirect(ConsentAnswer(true, account)); }

  bool Limits(double& maxBytes, double& maxSeconds) {
    return uploader->GetUploadLimits(&maxBytes, &maxSeconds) == 1;
  }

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
    return Utf8(Text(url));
  }

  std::vector<std::string> RestMethodsCalled() {
    std::vector<std::string> methods;
    for (const sandbox::Request& request : Sandbox().RequestsTo("vimeo.com")) {
      if (request.path.starts_with("/api/")) methods.push_back(MethodOf(request));
    }
    return methods;
  }

  testing::TemporaryDirectory files;
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(VimeoUploaderTest, AllowingSignsInAndTheQuotaComesFromTheAccount) {
  const std::string url = AuthorizeUrl();
  EXPECT_EQ(url.rfind("https://vimeo.com/oauth/authorize?oauth_token=", 0), 0u) << url;
  EXPECT_TRUE(url.ends_with("&permission=write")) << url;
  EXPECT_EQ(Redirect(Sandbox().FollowConsent(url, true)), 1);

  double maxBytes = -1, maxSeconds = -1;
  ASSERT_TRUE(Limits(maxBytes, maxSeconds));
  EXPECT_EQ(maxBytes, 524288000.0);
  EXPECT_EQ(maxSeconds, 0.0);
  const auto tokens = Sandbox().RequestsTo("vimeo.com");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].path, "/oauth/request_token");
  EXPECT_TRUE(tokens[0].secure);
  EXPECT_EQ(tokens[1].path, "/oauth/access_token");
  EXPECT_TRUE(tokens[1].secure);
  EXPECT_EQ(tokens[2].target, "/api/rest/v2/?method=vimeo.videos.upload.getQuota");
  EXPECT_FALSE(tokens[2].secure) << "REST methods go over plain HTTP";
}

// The whole request as the service receives it, with the clock, the counter and the consumer
// pinned.
TEST_F(VimeoUploaderTest, TheRequestTokenCallIsSignedExactly) {
  uploader->SetClientId(u"ck");
  uploader->SetClientSecret(u"cs");
  platform::FixUnixSeconds(1700000000);
  vimeo::SetNonceCounter(0);
  EXPECT_EQ(uploader->GetAuthorizeUrl(nullptr), 0);
  platform::ReleaseUnixSeconds();
  const auto requests = Sandbox().RequestsTo("vimeo.com");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/oauth/request_token");
  ASSERT_NE(requests[0].Find("Authorization"), nullptr);
  EXPECT_EQ(*requests[0].Find("Authorization"),
            "OAuth realm=\"\",oauth_callback=\"oob\",oauth_consumer_key=\"ck\","
            "oauth_signature_method=\"HMAC-SHA1\",oauth_timestamp=\"1700000000\","
            "oauth_nonce=\"1eb03903c13\",oauth_version=\"1.0\","
            "oauth_signature=\"lV2oh62feJFCBBbAIdfjMKcroBo%3D\"");
  EXPECT_EQ(*requests[0].Find("User-Agent"), "Tessaloom");
}

TEST_F(VimeoUploaderTest, QuotaBeyondThirtyTwoBitsIsClampedAndMaxSecondsIsZero) {
  const struct {
    uint64_t limit;
    double expected;
  } cases[] = {
      {2147483647, 2147483647.0}, {2147483648ull, 2147483647.0}, {5368709120ull, 2147483647.0}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "quota account " + std::to_string(++n);
    Sandbox().AddAccount(
        sandbox::Account{"vimeo", "5550" + std::to_string(n), name, c.limit, 0, {}});
    ASSERT_EQ(SignIn(name), 1);
    double maxBytes = -1, maxSeconds = -1;
    ASSERT_TRUE(Limits(maxBytes, maxSeconds)) << name;
    EXPECT_EQ(maxBytes, c.expected) << name;
    EXPECT_EQ(maxSeconds, 0.0);
  }
}

TEST_F(VimeoUploaderTest, DenyingLandsOnTheHomePageWithoutSignIn) {
  const std::string home = ConsentAnswer(false);
  EXPECT_EQ(home, "http://vimeo.com/");
  EXPECT_EQ(Redirect(home), 0);
  for (const auto& request : Sandbox().RequestsTo("vimeo.com"))
    EXPECT_NE(request.path, "/oauth/access_token");
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_FALSE(Limits(maxBytes, maxSeconds));
  EXPECT_EQ(maxBytes, -1);
}

TEST_F(VimeoUploaderTest, OtherAddressesKeepTheBrowserGoing) {
  for (const char16_t* page :
       {u"https://vimeo.com/log_in", u"https://vimeo.com/", u"http://vimeo.com",
        u"https://vimeo.com/oauth/authorize?oauth_token=x"}) {
    int32_t signedIn = 5;
    EXPECT_EQ(uploader->HandleRedirect(Abi(page), &signedIn), 0) << Utf8(page);
    EXPECT_EQ(signedIn, 5);
  }
  EXPECT_EQ(uploader->HandleRedirect(nullptr, nullptr), 0);
  EXPECT_TRUE(Sandbox().Requests().empty());
}

TEST_F(VimeoUploaderTest, ANullBufferStillFetchesARequestToken) {
  EXPECT_EQ(VideoUrl(), "-") << "nothing before any completion";
  EXPECT_EQ(uploader->GetAuthorizeUrl(nullptr), 0);
  const auto requests = Sandbox().RequestsTo("vimeo.com");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/oauth/request_token");
  EXPECT_EQ(Sandbox().Store().Grants("vimeo").size(), 1u) << "the sandbox issued the token";
}

// The host's 320 characters hold an address of 319 and its terminator; a longer one, which would
// reach the browser unterminated or cut, is not handed out.
TEST_F(VimeoUploaderTest, OnlyASignInAddressThatFitsWithItsTerminatorIsHandedOut) {
  const std::string prefix = "https://vimeo.com/oauth/authorize?oauth_token=";
  const std::string suffix = "&permission=write";
  for (const size_t length : {319u, 320u, 321u}) {
    SCOPED_TRACE(length);
    const std::string token(length - prefix.size() - suffix.size(), 'k');
    sandbox::Fault answer;
    answer.kind = sandbox::Fault::Kind::kStatus;
    answer.status = 200;
    answer.body = "oauth_token=" + token + "&oauth_token_secret=s";
    Sandbox().InjectFault("vimeo.com", "/oauth/request_token", answer);
    std::u16string buffer(321, u'#');
    const int32_t result = uploader->GetAuthorizeUrl(reinterpret_cast<OU_WCHAR*>(buffer.data()));
    EXPECT_EQ(buffer[320], u'#') << "nothing written past the 320 characters";
    const std::u16string expected = length < 320 ? Wide(prefix + token + suffix) : u"";
    EXPECT_EQ(result, length < 320 ? 1 : 0);
    EXPECT_EQ(buffer.substr(0, 320), expected + std::u16string(320 - expected.size(), u'\0'));
  }
}

// Verifiers the service did not issue: the uploader counts itself signed in and sends the
// exchange, which the service refuses, so the next signed call fails.
TEST_F(VimeoUploaderTest, AVerifierTheServiceDidNotIssueSignsInButTheExchangeIsRefused) {
  const struct {
    const char* name;
    std::string (*address)(const std::string& allowed);
  } cases[] = {
      {"empty verifier",
       [](const std::string& allowed) {
         return allowed.substr(0, allowed.find("oauth_verifier=") + 15);
       }},
      {"verifier followed by another parameter",
       [](const std::string& allowed) { return allowed + "&lang=en"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = c.address(ConsentAnswer(true));
    Sandbox().ClearRequests();
    EXPECT_EQ(Redirect(address), 1);
    const auto exchanges = Sandbox().RequestsTo("vimeo.com");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].path, "/oauth/access_token");
    double maxBytes = -1, maxSeconds = -1;
    EXPECT_FALSE(Limits(maxBytes, maxSeconds));
    EXPECT_EQ(maxBytes, -1);
  }
  // The verifier the service did issue still signs in afterwards.
  EXPECT_EQ(SignIn(), 1);
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_TRUE(Limits(maxBytes, maxSeconds));
}

// The redirect carries the token and the verifier percent-encoded: decoded once, they sign in
// however the browser wrote them, and a line break or zero byte they decode to stops the exchange.
TEST_F(VimeoUploaderTest, TheRedirectsValuesAreDecodedOnceBeforeTheExchange) {
  const struct {
    const char* name;
    bool signsIn;
    std::string (*address)(const std::string& allowed);
  } cases[] = {
      {"every byte escaped", true,
       [](const std::string& allowed) {
         return testing::WithEscapedValues(allowed, {"oauth_token", "oauth_verifier"});
       }},
      {"an escaped line break", false,
       [](const std::string& allowed) { return allowed + "%0D%0AX-Hostile:%20y"; }},
      {"an escaped zero byte", false,
       [](const std::string& allowed) { return allowed + "%00X-Hostile:%20y"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = c.address(ConsentAnswer(true));
    Sandbox().ClearRequests();
    EXPECT_EQ(Redirect(address), 1);
    EXPECT_EQ(Sandbox().RequestsTo("vimeo.com").size(), c.signsIn ? 1u : 0u);
    double maxBytes = -1, maxSeconds = -1;
    EXPECT_EQ(Limits(maxBytes, maxSeconds), c.signsIn);
  }
}

TEST_F(VimeoUploaderTest, RestCallsBeforeSignInAreRefusedByTheService) {
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_FALSE(Limits(maxBytes, maxSeconds));
  const std::string path = files.WriteFile("clip.mp4", "content");
  EXPECT_EQ(uploader->Upload(u"t", u"d", u"", u"", u"", Abi(Wide(path))), 0);
  EXPECT_EQ(RestMethodsCalled(), (std::vector<std::string>{"vimeo.videos.upload.getQuota",
                                                           "vimeo.videos.upload.getTicket"}));
  EXPECT_TRUE(Sandbox().RequestsTo("upload.vimeo.com").empty()) << "no ticket, no transfer";
  EXPECT_TRUE(sink.CompletionResults().empty());
}

struct MetadataCase {
  std::u16string title;
  std::u16string description;
  std::u16string tags;
  std::u16string privacy;
  const char* expectedPrivacy;
};

TEST_F(VimeoUploaderTest, UploadsPublishVideosWithExactlyTheMetadataGiven) {
  ASSERT_EQ(SignIn(), 1);
  const MetadataCase cases[] = {
      {u"Summer trip", u"Two weeks by the sea", u"summer,sea", u"false", "anybody"},
      {u"a:b/c!d'e(f)g*h,i&j+k", u"x=1&y=2; #hash ?query [x] @home $5 ~ok", u"a,b", u"False",
       "nobody"},
      {u"100% sure, 50%25 off", u"%41 stays %41", u"%,+", u"", "nobody"},
      {u"Été à Zürich — 東京 🎬", u"Ligne un\r\nligne deux", u"été,東京", u"true", "nobody"},
  };
  int n = 0;
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(Utf8(c.title));
    const std::string content = "\x00\x01video " + std::to_string(++n) + std::string(30000, 'v');
    const std::string path = files.WriteFile("clip " + std::to_string(n) + ".mp4", content);
    Sandbox().ClearRequests();
    ASSERT_EQ(uploader->Upload(Abi(c.title), Abi(c.description), Abi(c.tags), u"Travel",
                               Abi(c.privacy), Abi(Wide(path))),
              1);
    EXPECT_EQ(uploader->WaitForUpload(), 0);
    EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);

    EXPECT_EQ(
        RestMethodsCalled(),
        (std::vector<std::string>{"vimeo.videos.upload.getTicket", "vimeo.videos.upload.complete",
                                  "vimeo.videos.setTitle", "vimeo.videos.setDescription",
                                  "vimeo.videos.addTags", "vimeo.videos.setPrivacy"}));
    const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("vimeo");
    ASSERT_EQ(videos.size(), static_cast<size_t>(n));
    const sandbox::StoredVideo& video = videos.back();
    EXPECT_EQ(video.title, Utf8(c.title));
    EXPECT_EQ(video.description, Utf8(c.description));
    EXPECT_EQ(video.metadata.at("tags"), Utf8(c.tags));
    EXPECT_EQ(video.metadata.at("privacy"), c.expectedPrivacy);
    EXPECT_EQ(video.fileName, "clip " + std::to_string(n) + ".mp4");
    EXPECT_EQ(video.size, content.size());
    EXPECT_EQ(VideoUrl(), "http://vimeo.com/" + video.id);
    EXPECT_NE(Response().find("video_id=\"" + video.id + "\""), std::string::npos) << Response();
  }
  EXPECT_EQ(sink.CompletionResults(), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(VimeoUploaderTest, TheTransferCarriesTheTicketChunkAndFileAndTheWatchPageExists) {
  ASSERT_EQ(SignIn(), 1);
  const std::string content = "file bytes " + std::string(5000, 'x');
  const std::string path = files.WriteFile("holiday.mov", content);
  ASSERT_EQ(uploader->Upload(u"Holiday", u"", u"", u"", u"false", Abi(Wide(path))), 1);
  ASSERT_EQ(uploader->WaitForUpload(), 0);

  const auto uploads = Sandbox().RequestsTo("upload.vimeo.com");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].method, "POST");
  EXPECT_FALSE(uploads[0].secure);
  EXPECT_EQ(uploads[0].path, "/upload");
  const std::string& body = uploads[0].body;
  const size_t ticket = body.find("name=\"ticket_id\"\r\n\r\n");
  const size_t chunk = body.find("name=\"chunk_id\"\r\n\r\n0\r\n");
  const size_t file = body.find(
      "name=\"file_data\"; filename=\"holiday.mov\"\r\nContent-Type: application/octet-stream");
  ASSERT_NE(ticket, std::string::npos);
  EXPECT_NE(uploads[0].query.find(body.substr(ticket + 20, 32)), std::string::npos)
      << "the form's ticket is the endpoint's";
  EXPECT_GT(chunk, ticket);
  EXPECT_GT(file, chunk);
  EXPECT_EQ(uploads[0].Find("Authorization"), nullptr) << "the transfer itself is not signed";

  const std::string address = VideoUrl();
  ASSERT_TRUE(address.starts_with("http://vimeo.com/"));
  ServiceCall page;
  page.host = "vimeo.com";
  page.port = 80;
  page.path = address.substr(16);
  const ServiceAnswer answer = PerformServiceCall(page);
  EXPECT_EQ(answer.statusCode, 200);
  EXPECT_NE(answer.body.find("Holiday"), std::string::npos);

  sink.CancelAtQuestion(sink.CancelQuestions() + 1);
  EXPECT_EQ(VideoUrl(), "-") << "a host that cancelled gets no address";
}

TEST_F(VimeoUploaderTest, AFileTooLargeForTheSandboxsMemoryIsStoredByteForByte) {
  ASSERT_EQ(SignIn(), 1);
  const std::string content = testing::RandomContent(testing::kBeyondMemoryUploadSize, 2);
  const std::string path = files.WriteFile("large.mov", content);
  ASSERT_EQ(uploader->Upload(u"Large", u"", u"", u"", u"false", Abi(Wide(path))), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  EXPECT_NE(Response().find("stat=\"ok\""), std::string::npos) << Response();
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("vimeo");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(VideoUrl(), "http://vimeo.com/" + videos[0].id);
  EXPECT_EQ(videos[0].size, content.size());
  EXPECT_TRUE(testing::FileContent(videos[0].filePath) == content);
  // Once the video is stored, the sandbox keeps no other copy of the upload.
  const std::string incoming = Sandbox().DataDirectory() + "/incoming";
  EXPECT_TRUE(!std::filesystem::exists(incoming) || std::filesystem::is_empty(incoming));
}

TEST_F(VimeoUploaderTest, AFailedTransferStillClosesTheTicketAndReportsItsFailureUnchanged) {
  ASSERT_EQ(SignIn(), 1);
  sandbox::Fault drop;
  drop.kind = sandbox::Fault::Kind::kDropAfterBytes;
  drop.bytes = 1000;
  Sandbox().InjectFault("upload.vimeo.com", "/upload", drop);
  const std::string path = files.WriteFile("clip.mp4", std::string(200000, 'c'));
  Sandbox().ClearRequests();
  ASSERT_EQ(uploader->Upload(u"Lost", u"", u"", u"", u"", Abi(Wide(path))), 1);
  const int32_t result = uploader->WaitForUpload();
  EXPECT_NE(result, 0);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{result});
  EXPECT_EQ(RestMethodsCalled(), (std::vector<std::string>{"vimeo.videos.upload.getTicket",
                                                           "vimeo.videos.upload.complete"}));
  EXPECT_NE(Response().find("stat=\"fail\""), std::string::npos) << Response();
  EXPECT_NE(Response().find("code=\"709\""), std::string::npos) << Response();
  EXPECT_EQ(VideoUrl(), "-");
  EXPECT_TRUE(Sandbox().Store().Videos("vimeo").empty());
}

TEST_F(VimeoUploaderTest, ACompletionWithoutVideoIdLeavesTheEarlierVideoUntouched) {
  ASSERT_EQ(SignIn(), 1);
  const std::string path = files.WriteFile("clip.mp4", "first content");
  ASSERT_EQ(uploader->Upload(u"First", u"one", u"a", u"false", u"false", Abi(Wide(path))), 1);
  ASSERT_EQ(uploader->WaitForUpload(), 0);
  const std::string firstUrl = VideoUrl();
  ASSERT_NE(firstUrl, "-");

  // The second transfer is held back long enough to answer its completion with an id-less rsp.
  sandbox::Fault delay;
  delay.kind = sandbox::Fault::Kind::kDelay;
  delay.milliseconds = 300;
  Sandbox().InjectFault("upload.vimeo.com", "/upload", delay);
  ASSERT_EQ(uploader->Upload(u"Second", u"two", u"b", u"", u"", Abi(Wide(path))), 1);
  sandbox::Fault noId;
  noId.kind = sandbox::Fault::Kind::kStatus;
  noId.status = 200;
  noId.body = "<?xml version=\"1.0\"?><rsp stat=\"ok\"><ticket id=\"x\"/></rsp>";
  Sandbox().InjectFault("vimeo.com", "/api/rest/v2/", noId);
  EXPECT_EQ(uploader->WaitForUpload(), 0);

  EXPECT_EQ(sink.CompletionResults(), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(VideoUrl(), "-") << "no address for a video this upload did not create";
  EXPECT_EQ(Response(), noId.body);
  const auto videos = Sandbox().Store().Videos("vimeo");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, "First");
  EXPECT_EQ(videos[0].description, "one");
  EXPECT_EQ(videos[0].metadata.at("tags"), "a");
  EXPECT_EQ(videos[0].metadata.at("privacy"), "anybody");
  EXPECT_EQ(firstUrl, "http://vimeo.com/" + videos[0].id);
}

TEST_F(VimeoUploaderTest, AnEndpointTheRequestRefusesNeverReusesThePreviousTicketsAddress) {
  ASSERT_EQ(SignIn(), 1);
  const std::string path = files.WriteFile("clip.mp4", "content");
  ASSERT_EQ(uploader->Upload(u"First", u"", u"", u"", u"", Abi(Wide(path))), 1);
  ASSERT_EQ(uploader->WaitForUpload(), 0);

  sandbox::Fault ticket;
  ticket.kind = sandbox::Fault::Kind::kStatus;
  ticket.status = 200;
  ticket.body =
      "<rsp stat=\"ok\"><ticket endpoint=\"ftp://upload.vimeo.com/upload\" id=\"t2\"/></rsp>";
  Sandbox().InjectFault("vimeo.com", "/api/rest/v2/", ticket);
  ASSERT_EQ(uploader->Upload(u"Second", u"", u"", u"", u"", Abi(Wide(path))), 1);
  const int32_t result = uploader->WaitForUpload();
  EXPECT_NE(result, 0);
  EXPECT_EQ(sink.CompletionResults(), (std::vector<int32_t>{0, result}));
  EXPECT_EQ(Sandbox().RequestsTo("upload.vimeo.com").size(), 1u) << "only the first transfer";
  EXPECT_EQ(Sandbox().Store().Videos("vimeo").size(), 1u);
}

TEST_F(VimeoUploaderTest, ATitleLongerThanTheBoundedEncoderIsSentWhole) {
  ASSERT_EQ(SignIn(), 1);
  const std::u16string title =
      u"Zürich " + std::u16string(3000, u'é');  // 6000+ bytes encoded twice
  const std::u16string tags = std::u16string(1500, u'x') + u"," + std::u16string(1500, u'y');
  const std::string path = files.WriteFile("clip.mp4", "content");
  ASSERT_EQ(uploader->Upload(Abi(title), u"", Abi(tags), u"", u"", Abi(Wide(path))), 1);
  ASSERT_EQ(uploader->WaitForUpload(), 0);
  const auto videos = Sandbox().Store().Videos("vimeo");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, Utf8(title));
  EXPECT_EQ(videos[0].metadata.at("tags"), Utf8(tags));
}

}  // namespace
}  // namespace onlineupload
