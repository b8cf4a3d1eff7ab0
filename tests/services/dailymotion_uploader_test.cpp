// dailymotion_uploader_test.cpp - the Dailymotion uploader against the in-process sandbox, through
// the exported create function: sign-in by redirect and by refresh token, channels, uploads with
// their metadata, the video page, and uploads whose transfer, address or video creation fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/service_call.h"
#include "onlineupload/credentials.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "sandbox/web_text.h"
#include "support/escaped_address.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "util/url_encoding.h"

namespace onlineupload {
namespace {

using testing::RecordingSink;

// The cast from the unsigned value keeps its bits, so the set top bit makes both codes negative as
// int32_t. That is why the tests can accept a failure of unspecified cause with a plain "less than
// 0".
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kCancelled = static_cast<int32_t>(0x80040301u);
const std::string kApiKey = ONLINEUPLOAD_DAILYMOTION_API_KEY;
const std::string kApiSecret = ONLINEUPLOAD_DAILYMOTION_API_SECRET;
const std::string kRedirect = "http://www.dailymotion.com/en";

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return platform::ConvertWideToUtf8(wide); }
// The result points into the string passed in. In a call such as Abi(Wide(path)) the temporary
// lives until the end of the full expression, so the pointer may be passed on directly but must
// not be kept in a variable for a later statement.
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
// Null becomes a visible text, so an accessor that returns null fails its comparison with a
// readable message instead of crashing the test run.
std::u16string Text(const OU_WCHAR* text) {
  return text == nullptr ? u"(null)" : std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The value of one field of a form body, decoded; "(absent)" or "(repeated)" otherwise.
std::string FormValue(const std::string& body, const std::string& name) {
  const auto fields = sandbox::FormFields::Parse(body);
  // A body that does not parse has its own marker. Repetition is tested before the lookup because
  // Find yields a single value and would not reveal a second field of the same name.
  if (!fields) return "(malformed)";
  if (fields->Count(name) > 1) return "(repeated)";
  const std::string* value = fields->Find(name);
  return value != nullptr ? *value : "(absent)";
}

// The marker keeps a key that was never stored apart from one stored with an empty value.
std::string Meta(const sandbox::StoredVideo& video, const std::string& key) {
  const auto found = video.metadata.find(key);
  return found == video.metadata.end() ? "(absent)" : found->second;
}

// Each test gets its own uploader, which reports to the sink and talks to the sandbox. The usual
// path is SignIn, then UploadAndWait, and then a look at three places: what the uploader returns,
// what the sink recorded and what the sandbox received or stored. The sink must outlive the
// uploader; TearDown ensures this, since it runs before the members are destroyed.
class DailymotionUploaderTest : public testing::SandboxTest {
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
    OU_WCHAR buffer[320];
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    // The string is first built from all 320 characters and then cut at its first zero through
    // c_str(). A missing terminator therefore cannot make the read run past the buffer.
    return Utf8(std::u16string(reinterpret_cast<const char16_t*>(buffer), 320).c_str());
  }

  // Runs the browser part of the sign-in and hands the address it ends on to the uploader.
  int32_t SignIn(bool allow, const std::string& account = "") {
    const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), allow, account);
    EXPECT_FALSE(redirect.empty());
    // The value -1 is neither of the two answers, 1 for allowed and 0 for refused, so a result
    // that was never written cannot pass for either.
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn), 1) << redirect;
    return signedIn;
  }

  std::string AccessToken() {
    OU_WCHAR buffer[512];
    EXPECT_EQ(uploader->GetAccessToken(buffer), 1);
    return Utf8(Text(buffer));
  }

  // The buffer starts out holding the given text, so a call that writes nothing returns that text,
  // while a call that writes an empty address returns "". The text must be shorter than 256
  // characters to leave room for the terminating zero.
  std::string VideoUrl(const std::u16string& before = u"unchanged") {
    OU_WCHAR buffer[256] = {0};
    for (size_t i = 0; i < before.size(); ++i) buffer[i] = before[i];
    uploader->GetVideoUrl(buffer);
    return Utf8(Text(buffer));
  }

  // Requests to the API host with that path, or whose path starts with it when prefix is set.
  std::vector<sandbox::Request> ApiRequests(const std::string& path, bool prefix = false) {
    std::vector<sandbox::Request> found;
    for (sandbox::Request& request : Sandbox().RequestsTo("api.dailymotion.com")) {
      // With a prefix the trailing slash matters: "/video/" finds the calls for one video but not
      // the creation call "/videos".
      if (prefix ? request.path.starts_with(path) : request.path == path)
        found.push_back(std::move(request));
    }
    return found;
  }

  // Uploads a small file with these texts and waits for the end; returns WaitForUpload's status.
  int32_t UploadAndWait(const std::u16string& title, const std::u16string& description = u"d",
                        const std::u16string& tags = u"t", const std::u16string& channel = u"news",
                        const std::u16string& privacy = u"false") {
    const std::string path = files.WriteFile("holiday clip.mp4", "\x00\x01video\xff" + content);
    // The 1 from Upload says only that the upload was started. A refused or broken transfer still
    // gets this 1 and shows up in the status from WaitForUpload, so tests of failures can use this
    // helper too.
    EXPECT_EQ(uploader->Upload(Abi(title), Abi(description), Abi(tags), Abi(channel), Abi(privacy),
                               Abi(Wide(path))),
              1);
    return uploader->WaitForUpload();
  }

  // The fault makes the sandbox answer with this status and body in place of its normal reply;
  // which host and path it applies to is chosen at InjectFault.
  sandbox::Fault Answer(int status, const std::string& body) {
    sandbox::Fault fault;
    fault.kind = sandbox::Fault::Kind::kStatus;
    fault.status = status;
    fault.body = body;
    return fault;
  }

  std::string content = std::string(70000, 'v');
  testing::TemporaryDirectory files;
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(DailymotionUploaderTest, AuthorizeUrlNamesTheKeyRedirectAndScope) {
  EXPECT_EQ(AuthorizeUrl(),
            "https://api.dailymotion.com/oauth/authorize?response_type=code"
            "&client_id=" +
                kApiKey + "&redirect_uri=" + kRedirect + "&scope=read+write&display=popup");
  OU_WCHAR buffer[320];
  // The marker in every position shows whether the call clears the whole buffer or just writes the
  // address and its terminator.
  for (OU_WCHAR& c : buffer) c = u'#';
  uploader->GetAuthorizeUrl(buffer);
  EXPECT_EQ(buffer[319], 0) << "the rest of the 320 characters is zero-filled";
  // A null client id must leave the built-in key in use. The "&" in the search below makes sure
  // that the key is complete and not merely the beginning of a longer value.
  uploader->SetClientId(nullptr);
  EXPECT_NE(AuthorizeUrl().find("client_id=" + kApiKey + "&"), std::string::npos);
  EXPECT_EQ(uploader->GetRefreshToken()[0], 0) << "empty before a sign-in, never null";
}

TEST_F(DailymotionUploaderTest, AllowingSignsInWithTokensTheServiceIssued) {
  const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), true);
  // The 5 is the length of "code=", and the code runs up to the next "&": from
  // "?code=AB12&scope=read" this takes "AB12".
  const size_t start = redirect.find("code=") + 5;
  const std::string code = redirect.substr(start, redirect.find('&', start) - start);
  int32_t signedIn = -1;
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn), 1);
  EXPECT_EQ(signedIn, 1);

  const std::vector<sandbox::Request> exchanges = ApiRequests("/oauth/token");
  ASSERT_EQ(exchanges.size(), 1u);
  // The whole body is compared, which fixes the order of the fields and their encoding. The
  // redirect address is percent-encoded here, although it stands unencoded in the authorize
  // address.
  EXPECT_EQ(exchanges[0].body,
            "grant_type=authorization_code&client_id=" + kApiKey + "&client_secret=" + kApiSecret +
                "&redirect_uri=http%3A%2F%2Fwww.dailymotion.com%2Fen&code=" + code);
  // Asking the store proves that the token is one the sandbox issued and still accepts, which a
  // check for non-empty text would not.
  EXPECT_EQ(Sandbox().Store().Check("dailymotion", "access_token", AccessToken()),
            sandbox::GrantState::kValid);
  EXPECT_EQ(Sandbox().Store().Check("dailymotion", "refresh_token",
                                    Utf8(Text(uploader->GetRefreshToken()))),
            sandbox::GrantState::kValid);
  EXPECT_EQ(Text(uploader->GetGrantedScope()), u"read write");
}

TEST_F(DailymotionUploaderTest, DenialAndForeignAddressesAreToldApart) {
  // A refusal is a handled redirect: HandleRedirect returns 1, as SignIn expects, and only the
  // second value says that nobody is signed in.
  EXPECT_EQ(SignIn(false), 0);
  EXPECT_EQ(AccessToken(), "");

  const struct {
    const char16_t* address;
    // 1 means the address ended the sign-in, whether by consent or by refusal; 0 means the browser
    // should carry on.
    int32_t result;
    int32_t signedIn;  // 5: left alone
  } cases[] = {
      // The user's refusal, also when the address carries a code as well.
      {u"http://www.dailymotion.com/en?error=access_denied&code=abc&state=1", 1, 0},
      // No "&" behind the code: not the redirect yet.
      {u"http://www.dailymotion.com/en?code=abcdef", 0, 5},
      // Pages on the way to the redirect.
      {u"https://api.dailymotion.com/oauth/authorize?response_type=code&client_id=k", 0, 5},
      {u"http://www.dailymotion.com/login?next=%2Fen", 0, 5},
      // An error marker at the very start is no refusal, and without a code nothing to take.
      {u"?error=access_denied&error_description=x", 0, 5},
      // ...but a later one still is.
      {u"?error=x&next=http://www.dailymotion.com/en?error=access_denied", 1, 0},
  };
  for (const auto& c : cases) {
    int32_t signedIn = 5;
    EXPECT_EQ(uploader->HandleRedirect(Abi(c.address), &signedIn), c.result) << Utf8(c.address);
    EXPECT_EQ(signedIn, c.signedIn) << Utf8(c.address);
  }
  // This covers the refusal through SignIn as well as the table, because the recorded requests are
  // not cleared in between.
  EXPECT_TRUE(ApiRequests("/oauth/token").empty()) << "nothing to exchange";
  int32_t signedIn = 5;
  EXPECT_EQ(uploader->HandleRedirect(nullptr, &signedIn), 0);
  EXPECT_EQ(signedIn, 5);
}

TEST_F(DailymotionUploaderTest, AnErrorMarkerAtTheStartDoesNotHideACode) {
  const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), true);
  const std::string query = redirect.substr(redirect.find('?') + 1);  // "code=...&scope=..."
  int32_t signedIn = -1;
  // Everything up to the "?" is replaced, so the address starts with the error marker and no
  // longer contains the redirect's host. The code behind it must still be found and exchanged.
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide("?error=none&" + query)), &signedIn), 1);
  EXPECT_EQ(signedIn, 1);
  EXPECT_EQ(Sandbox().Store().Check("dailymotion", "access_token", AccessToken()),
            sandbox::GrantState::kValid);
}

TEST_F(DailymotionUploaderTest, ACraftedCodeCannotAddParametersToTheExchange) {
  int32_t signedIn = -1;
  const std::string crafted = "abc%26redirect_uri%3Dhttp://evil.example/=x";
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(kRedirect + "?code=" + crafted + "&scope=read")),
                                     &signedIn),
            1);
  EXPECT_EQ(signedIn, 1) << "consumed; the failed exchange shows as missing tokens";
  const std::vector<sandbox::Request> exchanges = ApiRequests("/oauth/token");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(FormValue(exchanges[0].body, "code"), "abc&redirect_uri=http://evil.example/=x")
      << "decoded once, then sent encoded";
  EXPECT_EQ(FormValue(exchanges[0].body, "redirect_uri"), kRedirect);
  EXPECT_EQ(AccessToken(), "");
}

// The redirect carries the code percent-encoded: decoded once, the exchange sends the service the
// code it issued, however the browser wrote it.
TEST_F(DailymotionUploaderTest, AnEncodedCodeIsDecodedOnceForTheExchange) {
  const std::string redirect = Sandbox().FollowConsent(AuthorizeUrl(), true);
  const size_t start = redirect.find("code=") + 5;
  const std::string code = redirect.substr(start, redirect.find('&', start) - start);
  int32_t signedIn = -1;
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(testing::WithEscapedValues(redirect, {"code"}))),
                                     &signedIn),
            1);
  EXPECT_EQ(signedIn, 1);
  const std::vector<sandbox::Request> exchanges = ApiRequests("/oauth/token");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_EQ(FormValue(exchanges[0].body, "code"), code);
  EXPECT_EQ(Sandbox().Store().Check("dailymotion", "access_token", AccessToken()),
            sandbox::GrantState::kValid);
}

// A refresh token goes into the form body encoded: a "+" stays a plus, an "&" adds no parameter.
TEST_F(DailymotionUploaderTest, ARefreshTokenWithReservedCharactersRestoresTheSignIn) {
  ASSERT_EQ(SignIn(true), 1);
  sandbox::Grant grant;
  ASSERT_EQ(Sandbox().Store().Check("dailymotion", "refresh_token",
                                    Utf8(Text(uploader->GetRefreshToken())), &grant),
            sandbox::GrantState::kValid);
  grant.value = "1/ab+cd&scope=x=%41 z";
  Sandbox().Store().Issue(grant, std::chrono::seconds(0), 0);
  IOnlineUploader* restored = CreateDailyMoUploader(&sink);
  EXPECT_EQ(restored->SetRefreshToken(Abi(Wide(grant.value))), 1);
  ReleaseDailyMoUploader(restored);
  EXPECT_EQ(FormValue(ApiRequests("/oauth/token").back().body, "refresh_token"), grant.value);
}

TEST_F(DailymotionUploaderTest, ARefreshTokenRestoresTheSignInUntilItIsRevoked) {
  ASSERT_EQ(SignIn(true), 1);
  const std::u16string refresh = Text(uploader->GetRefreshToken());
  const std::string firstToken = AccessToken();

  // TearDown releases only the fixture's uploader, so this second one is released at the end of
  // the test.
  IOnlineUploader* restored = CreateDailyMoUploader(&sink);
  ASSERT_EQ(restored->SetRefreshToken(Abi(refresh)), 1);
  OU_WCHAR buffer[512];
  ASSERT_EQ(restored->GetAccessToken(buffer), 1);
  const std::string token = Utf8(Text(buffer));
  // A different token shows that the refresh token was really exchanged; the refresh token itself
  // stays the same.
  EXPECT_NE(token, firstToken);
  EXPECT_EQ(Sandbox().Store().Check("dailymotion", "access_token", token),
            sandbox::GrantState::kValid);
  EXPECT_EQ(Text(restored->GetGrantedScope()), u"read write");
  EXPECT_EQ(Text(restored->GetRefreshToken()), refresh);

  ASSERT_TRUE(Sandbox().Store().Revoke(Utf8(refresh)));
  EXPECT_EQ(restored->SetRefreshToken(Abi(refresh)), 0);
  ASSERT_EQ(restored->GetAccessToken(buffer), 1);
  EXPECT_EQ(Utf8(Text(buffer)), token) << "a refused refresh keeps the previous token";
  EXPECT_EQ(restored->SetRefreshToken(nullptr), 0);
  ReleaseDailyMoUploader(restored);
}

TEST_F(DailymotionUploaderTest, ATokenAnswerWithoutScopeEmptiesTheGrantedScope) {
  ASSERT_EQ(SignIn(true), 1);
  ASSERT_EQ(Text(uploader->GetGrantedScope()), u"read write");
  Sandbox().InjectFault("api.dailymotion.com", "/oauth/token",
                        Answer(200, "{\"access_token\":\"A1\",\"refresh_token\":\"R1\"}"));
  // The argument comes from the same object whose refresh token this call replaces with R1.
  EXPECT_EQ(uploader->SetRefreshToken(uploader->GetRefreshToken()), 1);
  EXPECT_EQ(Text(uploader->GetGrantedScope()), u"");
  EXPECT_EQ(AccessToken(), "A1");
  EXPECT_EQ(Text(uploader->GetRefreshToken()), u"R1");
}

TEST_F(DailymotionUploaderTest, ChannelsBecomeCategoriesInTheirOrder) {
  // The category calls report success as 0 and failure as a negative code, whereas the sign-in
  // calls and Upload return 1 for success.
  ASSERT_EQ(uploader->LoadCategories(), 0);
  const std::vector<sandbox::Request> calls = ApiRequests("/channels");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].query, "fields=id,name&language=en&localization=us");
  // The channel list is fetched before any sign-in, so the request must work without a token.
  EXPECT_EQ(calls[0].Find("Authorization"), nullptr);
  ASSERT_EQ(uploader->GetCategoryCount(), 16);

  OU_WCHAR id[4096], name[4096];
  ASSERT_EQ(uploader->GetCategoryId(0, id), 0);
  ASSERT_EQ(uploader->GetCategoryName(0, name), 0);
  EXPECT_EQ(Text(id), u"animals");
  EXPECT_EQ(Text(name), u"Animals");
  // This name contains an ampersand, which must arrive as plain text and not as an HTML entity.
  ASSERT_EQ(uploader->GetCategoryName(7, name), 0);
  EXPECT_EQ(Text(name), u"Life & Style");
  ASSERT_EQ(uploader->GetCategoryId(15, id), 0);
  EXPECT_EQ(Text(id), u"webcam");
  // The marker shows that a rejected index leaves the buffer alone. With 16 entries the last valid
  // index is 15, so 16 is the first one outside.
  id[0] = u'#';
  EXPECT_EQ(uploader->GetCategoryId(16, id), kFail);
  EXPECT_EQ(id[0], u'#');

  // An empty answer leaves the list; a request that never goes out fails.
  Sandbox().InjectFault("api.dailymotion.com", "/channels", Answer(200, ""));
  EXPECT_EQ(uploader->LoadCategories(), 0);
  EXPECT_EQ(uploader->GetCategoryCount(), 16);
  {
    // Within this block connections to the API host are led to local port 1, so the request fails
    // before any answer exists. The earlier list must survive that as well.
    testing::ScopedEnvironment nowhere("ONLINEUPLOAD_CONNECT_TO",
                                       "api.dailymotion.com:443:127.0.0.1:1");
    EXPECT_EQ(uploader->LoadCategories(), kFail);
  }
  EXPECT_EQ(uploader->GetCategoryCount(), 16);
}

TEST_F(DailymotionUploaderTest, AnUploadIsPublishedWithExactlyItsMetadataBeforeTheHostHears) {
  ASSERT_EQ(SignIn(true), 1);
  // The texts mix accents, spaces, percent signs, ampersands, quotes, a line break and markup, so
  // a missing or doubled encoding step changes what the sandbox stores.
  const std::u16string title = u"Été à Zürich 50% & more";
  const std::u16string description = u"Line one\r\nline two: 100%20 \"quoted\" <b>";
  const std::u16string tags = u"holiday,Zürich,50%";
  content = std::string(3 << 20, 'v') + "end";  // beyond what the sandbox keeps in memory
  const std::string path = files.WriteFile("holiday clip.mp4", content);
  ASSERT_EQ(uploader->Upload(Abi(title), Abi(description), Abi(tags), u"travel", u"true",
                             Abi(Wide(path))),
            1);
  // The publication is finished when the completion arrives, not only when the thread ends.
  ASSERT_TRUE(sink.WaitForCompletion(20000));
  std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("dailymotion");
  ASSERT_EQ(videos.size(), 1u);
  const sandbox::StoredVideo& video = videos[0];
  EXPECT_EQ(video.title, Utf8(title));
  EXPECT_EQ(video.description, Utf8(description));
  EXPECT_EQ(Meta(video, "channel"), "travel");
  EXPECT_EQ(Meta(video, "private"), "true");
  EXPECT_EQ(Meta(video, "published"), "true");
  EXPECT_EQ(Meta(video, "tags"), Utf8(tags));
  EXPECT_EQ(video.size, content.size());
  EXPECT_EQ(video.fileName, "holiday clip.mp4") << "the file's own name, not its local path";

  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});

  // The calls in their order, the file as one part named "file", the form values encoded.
  std::vector<std::string> paths;
  // The shorter name gathers the calls to the API host and the upload host in one list, which
  // makes their order relative to each other visible.
  for (const sandbox::Request& request : Sandbox().RequestsTo("dailymotion"))
    paths.push_back(request.Host() + request.path);
  // The first token call belongs to SignIn and the second to the upload, which renews the access
  // token before it asks for an upload address. The video is created only after the file has been
  // sent, and its properties and tags follow in two separate calls.
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "api.dailymotion.com/oauth/token", "api.dailymotion.com/oauth/token",
                       "api.dailymotion.com/file/upload", "upload.dailymotion.com/upload",
                       "api.dailymotion.com/videos", "api.dailymotion.com/video/" + video.id,
                       "api.dailymotion.com/video/" + video.id}));
  const std::vector<sandbox::Request> edits = ApiRequests("/video/", true);
  ASSERT_EQ(edits.size(), 2u);
  // The typed "100%20" goes out as "100%2520": its percent sign becomes %25, so decoding restores
  // the typed text instead of turning it into "100 ". These values use lowercase hex digits,
  // unlike the redirect address in the token exchange.
  EXPECT_EQ(edits[0].body, "id=" + video.id +
                               "&title=%c3%89t%c3%a9%20%c3%a0%20Z%c3%bcrich%2050%25%20%26%20more"
                               "&channel=travel&description=Line%20one%0d%0aline%20two:%20100%2520"
                               "%20%22quoted%22%20%3cb%3e&published=true&private=true");
  EXPECT_EQ(edits[1].body, "id=" + video.id + "&tags=holiday%2cZ%c3%bcrich%2c50%25");
  EXPECT_EQ(*edits[0].Find("Authorization"), "OAuth " + AccessToken());

  // The address names the watch page, which shows the video.
  const std::string url = VideoUrl();
  EXPECT_EQ(url, "http://www.dailymotion.com/video/" + video.id);
  ServiceCall page;
  page.host = "www.dailymotion.com";
  page.port = 80;
  page.path = "/video/" + video.id;
  const ServiceAnswer answer = PerformServiceCall(page);
  EXPECT_EQ(answer.statusCode, 200);
  // The page is HTML, so the title's "&" appears there as "&amp;" and a search for the title as
  // typed would fail.
  EXPECT_NE(answer.body.find("Zürich 50% &amp; more"), std::string::npos) << answer.body;
}

TEST_F(DailymotionUploaderTest, AFileTooLargeForTheSandboxsMemoryIsStoredByteForByte) {
  ASSERT_EQ(SignIn(true), 1);
  // Random bytes reveal a lost, repeated or swapped block, which a run of one letter would hide as
  // long as the size stayed right.
  const std::string bytes = testing::RandomContent(testing::kBeyondMemoryUploadSize, 6);
  const std::string path = files.WriteFile("large.mp4", bytes);
  ASSERT_EQ(uploader->Upload(u"Large", u"", u"", u"news", u"false", Abi(Wide(path))), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("dailymotion");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(VideoUrl(), "http://www.dailymotion.com/video/" + videos[0].id);
  EXPECT_EQ(videos[0].size, bytes.size());
  // A comparison inside EXPECT_TRUE keeps a failure from printing both large contents, as
  // EXPECT_EQ would.
  EXPECT_TRUE(testing::FileContent(videos[0].filePath) == bytes);
}

// Past the bounded encoder's 4094 characters a value still goes out whole, not cut or dropped.
TEST_F(DailymotionUploaderTest, AValueLongerThanTheEncodersBufferGoesOutWhole) {
  ASSERT_EQ(SignIn(true), 1);
  std::u16string description;
  // The plain text has 5 * 700 = 3500 characters and would still fit. Encoding takes it past the
  // limit: the two accented letters alone need 6 characters each, which makes 12 * 700 = 8400.
  for (int i = 0; i < 700; ++i) description += u"é ñ! ";  // 17 encoded characters each
  ASSERT_EQ(UploadAndWait(u"long", description), 0);
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("dailymotion");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].description, Utf8(description));
  EXPECT_EQ(videos[0].title, "long");
}

// The upload server's "\/" become plain slashes in one pass: a 2 MB answer kept the completion
// (and a release) busy for 18 s when each one moved the rest of the text.
TEST_F(DailymotionUploaderTest, ALongUploadAnswerIsUnescapedAtOnce) {
  ASSERT_EQ(SignIn(true), 1);
  std::string escaped, plain;
  for (int i = 0; i < 700000; ++i) {
    escaped += "x\\/";
    plain += "x/";
  }
  escaped = "http:\\/\\/upload.dailymotion.com\\/file\\/" + escaped + "\\\\/v.mp4";
  plain = "http://upload.dailymotion.com/file/" + plain + "\\/v.mp4";
  Sandbox().InjectFault("upload.dailymotion.com", "/upload",
                        Answer(200, "{\"size\":9,\"url\":\"" + escaped + "\"}"));
  const std::string path = files.WriteFile("clip.mp4", content);
  ASSERT_EQ(uploader->Upload(u"t", u"d", u"x", u"news", u"false", Abi(Wide(path))), 1);
  EXPECT_TRUE(sink.WaitForCompletion(6000)) << "the completion is still unescaping";
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  const std::vector<sandbox::Request> creations = ApiRequests("/videos");
  ASSERT_EQ(creations.size(), 1u);
  const std::string body = "url=" + EncodeReservedCharacters(plain);
  EXPECT_EQ(creations[0].bodyLength, body.size());
  EXPECT_TRUE(body.starts_with(creations[0].body)) << creations[0].body.substr(0, 200);
}

TEST_F(DailymotionUploaderTest, AFailedTransferMakesNoFollowUpCallAndForwardsItsStatus) {
  ASSERT_EQ(SignIn(true), 1);
  const struct {
    const char* name;
    // The sink is passed in because a cancellation is arranged on the sink of the case, while the
    // other cases set a fault in the sandbox.
    std::function<void(RecordingSink&)> arrange;
    int32_t status;  // 1: any failure code
    int httpStatus;
    const char16_t* videoUrl;  // what GetVideoUrl leaves in a buffer holding "u"
  } cases[] = {
      {"the server refuses the file",
       [&](RecordingSink&) {
         Sandbox().InjectFault("upload.dailymotion.com", "/upload",
                               Answer(500,
                                      "{\"error\":{\"code\":500,\"message\":\"Upload "
                                      "failed\",\"type\":\"server_error\"}}"));
       },
       0, 500, u""},
      {"the connection drops",
       [&](RecordingSink&) {
         sandbox::Fault drop;
         drop.kind = sandbox::Fault::Kind::kDropAfterBytes;
         drop.bytes = 1000;
         Sandbox().InjectFault("upload.dailymotion.com", "/upload", drop);
       },
       1, -1, u""},
      // While the host still reports the cancellation, nothing is written.
      {"the host cancels", [](RecordingSink& host) { host.CancelAtQuestion(1); }, kCancelled, -1,
       u"u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sink and uploader for each case keep a cancellation or an earlier completion from
    // reaching the next one.
    RecordingSink caseSink;
    IOnlineUploader* one = CreateDailyMoUploader(&caseSink);
    ASSERT_EQ(one->SetRefreshToken(uploader->GetRefreshToken()), 1);
    // Clearing comes after the sign-in and before the upload, so the checks below see only this
    // case's calls. The fault or cancellation is also arranged after the sign-in, so that it meets
    // the upload.
    Sandbox().ClearRequests();
    c.arrange(caseSink);
    const std::string path = files.WriteFile("clip.mp4", content);
    ASSERT_EQ(one->Upload(u"t", u"d", u"x", u"news", u"false", Abi(Wide(path))), 1);
    const int32_t status = one->WaitForUpload();
    if (c.status == 1)
      EXPECT_LT(status, 0);
    else
      EXPECT_EQ(status, c.status);
    EXPECT_EQ(caseSink.CompletionResults(), std::vector<int32_t>{status});
    EXPECT_EQ(one->GetUploadHttpStatus(), c.httpStatus);
    EXPECT_TRUE(ApiRequests("/videos").empty());
    EXPECT_TRUE(ApiRequests("/video/", true).empty());
    OU_WCHAR url[64] = {u'u', 0};
    one->GetVideoUrl(url);
    EXPECT_EQ(Text(url), c.videoUrl);
    ReleaseDailyMoUploader(one);
  }
  EXPECT_TRUE(Sandbox().Store().Videos("dailymotion").empty());
}

TEST_F(DailymotionUploaderTest, WithoutANewUploadAddressNothingGoesToTheEarlierOne) {
  ASSERT_EQ(SignIn(true), 1);
  ASSERT_EQ(UploadAndWait(u"first"), 0);
  ASSERT_EQ(Sandbox().RequestsTo("upload.dailymotion.com").size(), 1u);
  const std::string firstUrl = VideoUrl();

  Sandbox().InjectFault("api.dailymotion.com", "/file/upload",
                        Answer(500,
                               "{\"error\":{\"code\":500,\"message\":\"Internal server "
                               "error\",\"type\":\"server_error\"}}"));
  // The same uploader is used again, so it has already held an upload address and a video id from
  // the first run. Neither may be used for the second.
  const int32_t status = UploadAndWait(u"second");
  EXPECT_LT(status, 0) << "the post has nowhere to go";
  EXPECT_EQ(sink.CompletionResults(), (std::vector<int32_t>{0, status}));
  // The requests were not cleared, so the count of 1 is still the first upload.
  EXPECT_EQ(Sandbox().RequestsTo("upload.dailymotion.com").size(), 1u) << "nothing sent";
  EXPECT_EQ(VideoUrl(), "") << "not the first upload's video";
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("dailymotion");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, "first");
  EXPECT_EQ(firstUrl, "http://www.dailymotion.com/video/" + videos[0].id);
}

TEST_F(DailymotionUploaderTest, ARefusedVideoCreationLeavesTheEarlierVideoAlone) {
  ASSERT_EQ(SignIn(true), 1);
  ASSERT_EQ(UploadAndWait(u"first", u"first description", u"one", u"news", u"false"), 0);
  Sandbox().InjectFault("api.dailymotion.com", "/videos",
                        Answer(400,
                               "{\"error\":{\"code\":400,\"message\":\"The `url' parameter "
                               "is not valid.\",\"type\":\"invalid_parameter\"}}"));
  Sandbox().ClearRequests();
  // The status is 0 because the file itself was transferred. The refused creation shows only in
  // the empty video address and in the calls that are not made.
  EXPECT_EQ(UploadAndWait(u"second", u"second description", u"two", u"music", u"true"), 0);
  EXPECT_EQ(sink.CompletionResults(), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(ApiRequests("/videos").size(), 1u);
  EXPECT_TRUE(ApiRequests("/video/", true).empty()) << "no property or tag call";
  EXPECT_EQ(VideoUrl(), "");

  // All of the second upload's texts differ from the first one's, so a property or tag call sent
  // to the old id would be noticed here.
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("dailymotion");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, "first");
  EXPECT_EQ(videos[0].description, "first description");
  EXPECT_EQ(Meta(videos[0], "tags"), "one");
  EXPECT_EQ(Meta(videos[0], "channel"), "news");
}

TEST_F(DailymotionUploaderTest, VideoUrlWritesNothingWhileTheHostCancels) {
  ASSERT_EQ(SignIn(true), 1);
  ASSERT_EQ(UploadAndWait(u"clip"), 0);
  ASSERT_TRUE(VideoUrl().starts_with("http://www.dailymotion.com/video/x"));
  // The cancellation is set for the very next question: if the host has been asked 7 times so far,
  // it answers the 8th with a cancel. The check before this line proves that an address was
  // available to write.
  sink.CancelAtQuestion(sink.CancelQuestions() + 1);
  EXPECT_EQ(VideoUrl(u"unchanged"), "unchanged");
}

TEST_F(DailymotionUploaderTest, FixedLimitsAndAnUploadWithoutSignInFailsAtTheService) {
  double maxBytes = 0, maxSeconds = 0;
  EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1);
  // The limits are 2^31 bytes, which is 2 GiB and one more than a signed 32-bit integer can hold,
  // and 20 minutes.
  EXPECT_EQ(maxBytes, 2147483648.0);
  EXPECT_EQ(maxSeconds, 1200.0);
  // Upload still starts without a sign-in, and the failure arrives through WaitForUpload and one
  // completion. No part of the file reaches the upload host.
  EXPECT_LT(UploadAndWait(u"t"), 0);
  EXPECT_EQ(sink.CompletionResults().size(), 1u);
  EXPECT_TRUE(Sandbox().RequestsTo("upload.dailymotion.com").empty());
}

}  // namespace
}  // namespace onlineupload
