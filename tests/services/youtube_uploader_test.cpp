// youtube_uploader_test.cpp - the YouTube uploader against the in-process sandbox, through the
// exported create function: sign-in by page titles, restore, token lifetime, profile, categories,
// the Atom upload and its entry file, the watch page, playlists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/service_call.h"
#include "onlineupload/credentials.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "sandbox/multipart.h"
#include "sandbox/web_text.h"
#include "support/local_servers.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/web_page.h"

namespace onlineupload {
namespace {

using testing::FetchPage;
using testing::PageTitle;

using namespace std::chrono_literals;
using testing::RecordingSink;

const std::string kDeveloperKey = ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY;

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return platform::ConvertWideToUtf8(wide); }
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
std::string Text(const OU_WCHAR* text) {
  return text ? Utf8(std::u16string(reinterpret_cast<const char16_t*>(text))) : "<null>";
}

class YouTubeUploaderTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    std::filesystem::create_directory(entryDirectory);
    uploader = CreateYouTubeUploader(&sink);
    ASSERT_NE(uploader, nullptr);
  }
  void TearDown() override {
    Release();
    SandboxTest::TearDown();
  }
  void Release() {
    ReleaseYouTubeUploader(uploader);
    uploader = nullptr;
  }

  std::string AuthorizeUrl() {
    OU_WCHAR buffer[320];
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    return Utf8(std::u16string(reinterpret_cast<const char16_t*>(buffer), 320).c_str());
  }

  // The title of the page the browser reaches after the consent page.
  std::string ResultTitle(bool allow, const std::string& account = "") {
    const std::string next = Sandbox().FollowConsent(AuthorizeUrl(), allow, account);
    EXPECT_FALSE(next.empty());
    const ServiceAnswer page = FetchPage(next);
    EXPECT_EQ(page.statusCode, 200) << next;
    return PageTitle(page.body);
  }

  void SignIn(const std::string& account = "") {
    int32_t signedIn = -1;
    ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(ResultTitle(true, account))), &signedIn), 1);
    ASSERT_EQ(signedIn, 1);
    ASSERT_FALSE(AccessToken().empty());
  }

  std::string AccessToken() {
    OU_WCHAR buffer[1024];
    EXPECT_EQ(uploader->GetAccessToken(buffer), 1);
    return Text(buffer);
  }
  std::string RefreshToken() { return Text(uploader->GetRefreshToken()); }
  std::string UserName() {
    OU_WCHAR buffer[256] = {u'-', 0};
    return uploader->GetUserName(buffer) == 1 ? Text(buffer) : "<none>";
  }
  std::string DisplayName() {
    OU_WCHAR buffer[256] = {u'-', 0};
    return uploader->GetDisplayName(buffer) == 1 ? Text(buffer) : "<none>";
  }
  std::pair<double, double> Limits() {
    double maxBytes = -1, maxSeconds = -1;
    EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1);
    return {maxBytes, maxSeconds};
  }
  size_t RequestsTo(const std::string& host, const std::string& path) {
    size_t count = 0;
    for (const sandbox::Request& request : Sandbox().RequestsTo(host))
      count += request.path == path;
    return count;
  }
  std::string VideoUrl() {
    OU_WCHAR buffer[512] = {u'u', 0};
    uploader->GetVideoUrl(buffer);
    return Text(buffer);
  }
  std::vector<std::string> EntryFiles() const {
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(entryDirectory))
      names.push_back(file.path().filename().string());
    return names;
  }
  // Uploads and waits; the upload's HTTP status.
  int32_t UploadAndWait(const std::u16string& title, const std::u16string& description,
                        const std::u16string& privacy, const std::u16string& category = u"Travel") {
    testing::ScopedEnvironment entryFiles("TMPDIR", entryDirectory);
    EXPECT_EQ(uploader->Upload(Abi(title), Abi(description), u"holiday, sea", Abi(category),
                               Abi(privacy), Abi(Wide(videoPath))),
              1);
    EXPECT_EQ(uploader->WaitForUpload(), 0);
    return uploader->GetUploadHttpStatus();
  }
  std::string CreatePlaylist(const std::u16string& title, int32_t expected) {
    const OU_WCHAR* id = nullptr;
    EXPECT_EQ(uploader->CreatePlaylist(Abi(title), u"for the summer", &id), expected);
    EXPECT_NE(id, nullptr) << "the out pointer always receives the uploader's text";
    return Text(id);
  }
  // Every request that carried an access token went over TLS.
  void ExpectNoTokenInTheClear() {
    for (const sandbox::Request& request : Sandbox().Requests()) {
      const bool carriesToken = request.Find("Authorization") != nullptr ||
                                request.query.find("access_token=") != std::string::npos;
      EXPECT_FALSE(carriesToken && !request.secure) << request.Host() << request.path;
    }
  }

  testing::TemporaryDirectory files;
  const std::string entryDirectory = files.Path() + "/entries";
  const std::string videoPath =
      files.WriteFile("holiday clip.mp4", std::string("\x00\x01", 2) + std::string(40000, 'v'));
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(YouTubeUploaderTest, AuthorizeUrlEncodesEveryValueAndIsZeroFilled) {
  const std::string expected = std::string("https://accounts.google.com/o/oauth2/auth?client_id=") +
                               ONLINEUPLOAD_YOUTUBE_CLIENT_ID +
                               "&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob"
                               "&response_type=code&scope=https%3A%2F%2Fgdata.youtube.com"
                               "&access_type=offline";
  OU_WCHAR buffer[330];
  for (OU_WCHAR& c : buffer) c = u'#';
  ASSERT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
  EXPECT_EQ(Text(buffer), expected);
  for (size_t i = expected.size(); i < 320; ++i) ASSERT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(buffer[320], u'#') << "nothing beyond 320 characters";

  // A host's own client id goes out in the sign-in address (and with its own secret).
  uploader->SetClientId(u"1111111111111.apps.example");
  EXPECT_NE(AuthorizeUrl().find("client_id=1111111111111.apps.example&"), std::string::npos);
  uploader->SetClientId(nullptr);
  EXPECT_NE(AuthorizeUrl().find("client_id=&"), std::string::npos);
}

TEST_F(YouTubeUploaderTest, SignInByTheResultPagesTitle) {
  const std::string title = ResultTitle(true);
  ASSERT_TRUE(title.starts_with("Success code=4/")) << title;
  const std::string code = title.substr(13);
  std::string encodedSlash = title;
  encodedSlash.replace(14, 1, "%2F");

  int32_t signedIn = -1;
  ASSERT_EQ(uploader->HandleRedirect(Abi(Wide(encodedSlash)), &signedIn), 1);
  EXPECT_EQ(signedIn, 1);
  // One exchange with the decoded code, then one profile read.
  const std::vector<sandbox::Request> exchanges = Sandbox().RequestsTo("accounts.google.com");
  ASSERT_EQ(RequestsTo("accounts.google.com", "/o/oauth2/token"), 1u);
  const sandbox::Request& exchange = exchanges.back();
  EXPECT_EQ(exchange.body, "code=4%2F" + code.substr(2) +
                               "&client_id=" + ONLINEUPLOAD_YOUTUBE_CLIENT_ID +
                               "&client_secret=" + ONLINEUPLOAD_YOUTUBE_CLIENT_SECRET +
                               "&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob"
                               "&grant_type=authorization_code");
  EXPECT_EQ(RequestsTo("gdata.youtube.com", "/feeds/api/users/default"), 1u);

  sandbox::Grant refresh;
  EXPECT_EQ(Sandbox().Store().Check("youtube", "refresh_token", RefreshToken(), &refresh),
            sandbox::GrantState::kValid);
  EXPECT_EQ(refresh.accountId, "UCx7Jm2QdV4pL9sKe3RtWb8A");
  EXPECT_EQ(Sandbox().Store().Check("youtube", "access_token", AccessToken()),
            sandbox::GrantState::kValid);
  EXPECT_EQ(UserName(), "demouser");
  EXPECT_EQ(DisplayName(), "Demo User");
  EXPECT_EQ(Limits(), std::make_pair(0.0, 900.0));
  ExpectNoTokenInTheClear();
}

TEST_F(YouTubeUploaderTest, TitlesThatAreNotASuccessWithACode) {
  struct Case {
    std::string title;
    int32_t result;
    int32_t signedIn;  // 7: not written
  };
  const Case cases[] = {
      {ResultTitle(false), 1, 0},
      {"Denied error=access_denied and more text", 1, 0},
      {"Success", 1, 1},  // a result page without a code: nothing to exchange
      {"0123456789Success code=4/abc", 1, 1 /* marker at index 10 */},
      {"01234567890Success code=4/abc", 0, 7},
      {"01234567890Denied error=access_denied", 0, 7},
      {"Google Accounts", 0, 7},
      {"", 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    int32_t signedIn = 7;
    EXPECT_EQ(uploader->HandleRedirect(Abi(Wide(c.title)), &signedIn), c.result);
    EXPECT_EQ(signedIn, c.signedIn);
  }
  // Only the index-10 success carried a code; the sandbox refused it and nothing was obtained.
  EXPECT_EQ(RequestsTo("accounts.google.com", "/o/oauth2/token"), 1u);
  EXPECT_EQ(AccessToken(), "");
  EXPECT_EQ(RefreshToken(), "");
  EXPECT_EQ(UserName(), "<none>");
}

TEST_F(YouTubeUploaderTest, RestoreByRefreshToken) {
  SignIn("Verified Channel");
  const std::string refresh = RefreshToken();
  const std::string first = AccessToken();

  IOnlineUploader* restored = CreateYouTubeUploader(&sink);
  EXPECT_EQ(restored->SetRefreshToken(Abi(Wide(refresh))), 1);
  OU_WCHAR token[1024];
  restored->GetAccessToken(token);
  EXPECT_NE(Text(token), first);
  EXPECT_EQ(Sandbox().Store().Check("youtube", "access_token", Text(token)),
            sandbox::GrantState::kValid);
  OU_WCHAR name[64];
  ASSERT_EQ(restored->GetUserName(name), 1);
  EXPECT_EQ(Text(name), "verifiedchannel");
  EXPECT_EQ(Text(restored->GetRefreshToken()), refresh);
  ReleaseYouTubeUploader(restored);

  // A host's own client id goes out in the refresh, with its own secret.
  IOnlineUploader* hosted = CreateYouTubeUploader(&sink);
  hosted->SetClientId(u"1111111111111.apps.example");
  hosted->SetClientSecret(u"hostsecret");
  EXPECT_EQ(hosted->SetRefreshToken(Abi(Wide(refresh))), 0) << "the sandbox knows only its demo";
  EXPECT_EQ(Sandbox().RequestsTo("accounts.google.com").back().body,
            "client_id=1111111111111.apps.example&client_secret=hostsecret&refresh_token=1%2F" +
                refresh.substr(2) + "&grant_type=refresh_token");
  ReleaseYouTubeUploader(hosted);

  // A revoked or empty token: 0, no profile read, the access token kept.
  ASSERT_TRUE(Sandbox().Store().Revoke(refresh));
  const size_t profileReads = RequestsTo("gdata.youtube.com", "/feeds/api/users/default");
  EXPECT_EQ(uploader->SetRefreshToken(Abi(Wide(refresh))), 0);
  EXPECT_EQ(uploader->SetRefreshToken(u""), 0);
  EXPECT_EQ(uploader->SetRefreshToken(nullptr), 0);
  EXPECT_EQ(RequestsTo("gdata.youtube.com", "/feeds/api/users/default"), profileReads);
  EXPECT_EQ(AccessToken(), first);
  EXPECT_EQ(UserName(), "verifiedchannel");
}

// A refresh token goes into the form body encoded: a "+" stays a plus, an "&" adds no parameter.
TEST_F(YouTubeUploaderTest, ARefreshTokenWithReservedCharactersRestoresTheSignIn) {
  SignIn();
  sandbox::Grant grant;
  ASSERT_EQ(Sandbox().Store().Check("youtube", "refresh_token", RefreshToken(), &grant),
            sandbox::GrantState::kValid);
  grant.value = "1/ab+cd&grant_type=x=%41 z";
  Sandbox().Store().Issue(grant, std::chrono::seconds(0), 0);
  IOnlineUploader* restored = CreateYouTubeUploader(&sink);
  EXPECT_EQ(restored->SetRefreshToken(Abi(Wide(grant.value))), 1);
  ReleaseYouTubeUploader(restored);
}

TEST_F(YouTubeUploaderTest, AnExchangeAnswerWithoutRefreshTokenKeepsTheEarlierOne) {
  SignIn();
  const std::string refresh = RefreshToken();
  sandbox::Fault answer;
  answer.status = 200;
  answer.body = "{\n  \"access_token\" : \"ya29.other\",\n  \"expires_in\" : 3600\n}";
  Sandbox().InjectFault("accounts.google.com", "/o/oauth2/token", answer);
  SignIn();
  EXPECT_EQ(AccessToken(), "ya29.other");
  EXPECT_EQ(RefreshToken(), refresh);
}

TEST_F(YouTubeUploaderTest, TokenLifetimeFallsWithTheClockAndEmptiesTheCategories) {
  SignIn();
  const std::u16string token = Wide(AccessToken());
  const int32_t fresh = uploader->GetTokenLifetime(Abi(token));
  EXPECT_TRUE(fresh == 3599 || fresh == 3600) << fresh;
  Sandbox().AdvanceClock(1000s);
  EXPECT_EQ(uploader->GetTokenLifetime(Abi(token)), fresh - 1000);
  EXPECT_EQ(uploader->GetTokenLifetime(nullptr), 0);

  ASSERT_EQ(uploader->LoadCategories(), 1);
  ASSERT_GT(uploader->GetCategoryCount(), 0);
  EXPECT_EQ(uploader->GetTokenLifetime(u"ya29.rejected"), -1);
  EXPECT_EQ(uploader->GetCategoryCount(), 0);
  Sandbox().AdvanceClock(3000s);
  EXPECT_EQ(uploader->GetTokenLifetime(Abi(token)), -1) << "expired";
  EXPECT_EQ(RequestsTo("www.googleapis.com", "/oauth2/v1/tokeninfo"), 4u);
}

TEST_F(YouTubeUploaderTest, ProfileWithoutDisplayNameOrMaximumDuration) {
  EXPECT_EQ(Limits(), std::make_pair(0.0, 0.0)) << "before any sign-in";
  sandbox::Account plain;
  plain.service = "youtube";
  plain.id = "UCplain";
  plain.name = "Plain";
  plain.uploadLengthLimit = 0;
  plain.properties = {{"username", "plainuser"}};
  Sandbox().AddAccount(plain);
  SignIn("Plain");
  EXPECT_EQ(UserName(), "plainuser");
  EXPECT_EQ(DisplayName(), "<none>");
  EXPECT_EQ(Limits(), std::make_pair(0.0, 0.0));

  // An answer without the profile elements empties the fields.
  SignIn("Verified Channel");
  EXPECT_EQ(Limits(), std::make_pair(0.0, 43200.0));
  sandbox::Fault refused;
  refused.status = 401;
  refused.body = "<errors><error><code>InvalidToken</code></error></errors>";
  Sandbox().InjectFault("gdata.youtube.com", "/feeds/api/users/default", refused);
  SignIn("Verified Channel");
  EXPECT_EQ(UserName(), "<none>");
  EXPECT_EQ(Limits(), std::make_pair(0.0, 0.0));
}

TEST_F(YouTubeUploaderTest, CategoriesAreTheAssignableOnesWithTermAndLabel) {
  ASSERT_EQ(uploader->LoadCategories(), 1);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Film", "Film & Animation"},
      {"Autos", "Autos & Vehicles"},
      {"Music", "Music"},
      {"Animals", "Pets & Animals"},
      {"Sports", "Sports"},
      {"Travel", "Travel & Events"},
      {"Games", "Gaming"},
      {"People", "People & Blogs"},
      {"Comedy", "Comedy"},
      {"Entertainment", "Entertainment"},
      {"News", "News & Politics"},
      {"Howto", "Howto & Style"},
      {"Education", "Education"},
      {"Tech", "Science & Technology"},
      {"Nonprofit", "Nonprofits & Activism"}};
  ASSERT_EQ(uploader->GetCategoryCount(), static_cast<int32_t>(expected.size()))
      << "Shortmov, Movies and Trailers are not assignable; Shows has no label";
  for (uint32_t i = 0; i < expected.size(); ++i) {
    OU_WCHAR id[4096], name[4096];
    ASSERT_EQ(uploader->GetCategoryId(i, id), 0);
    ASSERT_EQ(uploader->GetCategoryName(i, name), 0);
    EXPECT_EQ(std::make_pair(Text(id), Text(name)), expected[i]);
  }
  OU_WCHAR untouched[4096] = {u'z', 0};
  EXPECT_EQ(uploader->GetCategoryId(static_cast<uint32_t>(expected.size()), untouched),
            static_cast<int32_t>(0x80004005));
  EXPECT_EQ(Text(untouched), "z");
  const sandbox::Request request = Sandbox().RequestsTo("gdata.youtube.com").back();
  EXPECT_FALSE(request.secure) << "the category document carries no secret";

  // An answer that is no category document: 0 and an empty list.
  sandbox::Fault garbage;
  garbage.kind = sandbox::Fault::Kind::kGarbageBody;
  garbage.body = "<html><body>Service Unavailable";
  Sandbox().InjectFault("gdata.youtube.com", "/schemas/2007/categories.cat", garbage);
  EXPECT_EQ(uploader->LoadCategories(), 0);
  EXPECT_EQ(uploader->GetCategoryCount(), 0);
}

TEST_F(YouTubeUploaderTest, UploadPublishesExactlyTheMetadataGiven) {
  SignIn();
  struct Case {
    std::u16string privacy;
    const char* isPrivate;
    const char* isUnlisted;
  };
  const Case cases[] = {{u"unlisted", "false", "true"},
                        {u"true", "true", "false"},
                        {u"Unlisted", "false", "false"},
                        {u"TRUE", "false", "false"},
                        {u"", "false", "false"}};
  const std::u16string title = u"Sea <& \"sun\"> it's Zürich";
  const std::u16string description = u"Line one\nline two: 50% off & <b>more</b>";
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.privacy));
    ASSERT_EQ(UploadAndWait(title, description, c.privacy), 201) << uploader->GetUploadHttpStatus();
    EXPECT_EQ(sink.CompletionResults().back(), 0);
    const sandbox::StoredVideo video = Sandbox().Store().Videos("youtube").back();
    EXPECT_EQ(video.title, Utf8(title));
    EXPECT_EQ(video.description, Utf8(description));
    EXPECT_EQ(video.fileName, "holiday clip.mp4");
    EXPECT_EQ(video.size, 40002u);
    const std::map<std::string, std::string> metadata = {{"category", "Travel"},
                                                         {"keywords", "holiday, sea"},
                                                         {"private", c.isPrivate},
                                                         {"unlisted", c.isUnlisted}};
    EXPECT_EQ(video.metadata, metadata);
    EXPECT_EQ(VideoUrl(), "http://www.youtube.com/watch?v=" + video.id);
  }

  // The watch page the address names exists and shows the video.
  const ServiceAnswer page = FetchPage(VideoUrl());
  EXPECT_EQ(page.statusCode, 200);
  EXPECT_NE(page.body.find("Zürich - YouTube</title>"), std::string::npos);
  ExpectNoTokenInTheClear();
}

// The category document comes over plain HTTP: a scheme that tries to close its attribute and
// add elements is written as attribute text, and the service refuses the unknown scheme instead
// of storing a public upload as private.
TEST_F(YouTubeUploaderTest, ACategorySchemeCannotAddElementsToTheEntry) {
  SignIn();
  const std::string scheme =
      "http://gdata.youtube.com/schemas/2007/categories.cat\">Travel</media:category>"
      "<yt:private/><media:category scheme=\"x";
  sandbox::Fault document;
  document.status = 200;
  document.body =
      "<app:categories xmlns:app='http://www.w3.org/2007/app' "
      "xmlns:atom='http://www.w3.org/2005/Atom' "
      "xmlns:yt='http://gdata.youtube.com/schemas/2007' scheme='" +
      sandbox::EscapeHtml(scheme) +
      "'><atom:category term='Travel' label='Travel'><yt:assignable/>"
      "</atom:category></app:categories>";
  Sandbox().InjectFault("gdata.youtube.com", "/schemas/2007/categories.cat", document);
  ASSERT_EQ(uploader->LoadCategories(), 1);
  ASSERT_EQ(UploadAndWait(u"public", u"", u""), 400);
  EXPECT_TRUE(Sandbox().Store().Videos("youtube").empty());
  const sandbox::Request upload = Sandbox().RequestsTo("uploads.gdata.youtube.com").back();
  const sandbox::MultipartForm form =
      sandbox::ParseMultipart(*upload.Find("Content-Type"), upload.body);
  ASSERT_TRUE(form.Ok()) << form.error;
  EXPECT_NE(form.parts[0].content.find("<media:category scheme=\"" + sandbox::EscapeHtml(scheme) +
                                       "\">Travel</media:category>"),
            std::string::npos)
      << form.parts[0].content;
  EXPECT_EQ(form.parts[0].content.find("<yt:private/>"), std::string::npos);
}

TEST_F(YouTubeUploaderTest, TheUploadRequestByteForByte) {
  SignIn();
  ASSERT_EQ(UploadAndWait(u"A & B", u"d'e", u"unlisted", u"Film"), 201);
  const sandbox::Request upload = Sandbox().RequestsTo("uploads.gdata.youtube.com").back();
  EXPECT_TRUE(upload.secure) << "the upload carries the access token";
  EXPECT_EQ(upload.target, "/feeds/api/users/default/uploads");
  EXPECT_EQ(*upload.Find("Authorization"), "Bearer " + AccessToken());
  EXPECT_EQ(*upload.Find("X-GData-Key"), "key=" + kDeveloperKey);
  EXPECT_EQ(*upload.Find("Slug"), "holiday clip.mp4");

  const sandbox::MultipartForm form =
      sandbox::ParseMultipart(*upload.Find("Content-Type"), upload.body);
  ASSERT_TRUE(form.Ok()) << form.error;
  ASSERT_EQ(form.parts.size(), 2u);
  EXPECT_EQ(form.parts[0].name, "xml");
  EXPECT_EQ(form.parts[0].contentType, "application/atom+xml; charset=UTF-8");
  EXPECT_EQ(form.parts[0].content,
            "<?xml version=\"1.0\"  encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
            "<entry xmlns=\"http://www.w3.org/2005/Atom\" \txmlns:media=\"http://search.yahoo.com/"
            "mrss/\" \txmlns:yt=\"http://gdata.youtube.com/schemas/2007\">\r\n"
            "\t\t<yt:accessControl action='list' permission='denied'/>\r\n"
            "\t<media:group>\r\n"
            "\t\t<media:title type=\"plain\">A &amp; B</media:title>\r\n"
            "\t\t<media:description type=\"plain\">d&apos;e</media:description>\r\n"
            "\t\t<media:category scheme=\"http://gdata.youtube.com/schemas/2007/categories.cat\">"
            "Film</media:category>\r\n"
            "\t\t<media:keywords>holiday, sea</media:keywords>\r\n"
            "\t</media:group>\r\n"
            "</entry>\r\n");
  ASSERT_TRUE(form.parts[0].filename);
  EXPECT_TRUE(form.parts[0].filename->starts_with("XML")) << "the entry file's own name";
  EXPECT_EQ(form.parts[0].filename->find('/'), std::string::npos);
  EXPECT_EQ(form.parts[1].name, "holiday clip.mp4");
  EXPECT_EQ(form.parts[1].filename, "holiday clip.mp4");
  EXPECT_EQ(form.parts[1].contentType, "application/octet-stream");
  EXPECT_EQ(form.parts[1].content.size(), 40002u);
}

// The Slug names the video part as its part header does: in the part headers' code page (here
// the ASCII one of a host that never chose a locale, so each other character is a '?'), with '"',
// CR and LF written as %22, %0D and %0A. The service takes the upload whatever the name's script.
TEST_F(YouTubeUploaderTest, TheSlugNamesTheVideoPartAsItsHeaderDoesInAnyScript) {
  SignIn();
  const struct {
    std::string name;
    std::string sent;
  } cases[] = {
      {"clé d'été.mp4", "cl? d'?t?.mp4"},     {"видео.mp4", "?????.mp4"},
      {"動画 テスト.mp4", "?? ???.mp4"},      {"فيديو.mp4", "?????.mp4"},
      {"say \"hi\".mp4", "say %22hi%22.mp4"}, {"two\r\nlines.mp4", "two%0D%0Alines.mp4"},
  };
  testing::ScopedEnvironment entryFiles("TMPDIR", entryDirectory);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = files.WriteFile(c.name, "video bytes");
    ASSERT_EQ(uploader->Upload(u"clip", u"", u"", u"Travel", u"", Abi(Wide(path))), 1);
    EXPECT_EQ(uploader->WaitForUpload(), 0);
    EXPECT_EQ(uploader->GetUploadHttpStatus(), 201);
    const sandbox::Request upload = Sandbox().RequestsTo("uploads.gdata.youtube.com").back();
    EXPECT_EQ(*upload.Find("Slug"), c.sent);
    const sandbox::MultipartForm form =
        sandbox::ParseMultipart(*upload.Find("Content-Type"), upload.body);
    ASSERT_TRUE(form.Ok()) << form.error;
    ASSERT_EQ(form.parts.size(), 2u);
    EXPECT_EQ(form.parts[1].name, c.sent);
    EXPECT_EQ(form.parts[1].filename, c.sent);
    EXPECT_EQ(Sandbox().Store().Videos("youtube").back().fileName, c.sent);
  }
}

TEST_F(YouTubeUploaderTest, AFileTooLargeForTheSandboxsMemoryIsStoredByteForByte) {
  SignIn();
  const std::string content = testing::RandomContent(testing::kBeyondMemoryUploadSize, 3);
  const std::string path = files.WriteFile("large.mp4", content);
  testing::ScopedEnvironment entryFiles("TMPDIR", entryDirectory);
  ASSERT_EQ(uploader->Upload(u"Large", u"", u"", u"Travel", u"", Abi(Wide(path))), 1);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 201);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  const std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("youtube");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(VideoUrl(), "http://www.youtube.com/watch?v=" + videos[0].id);
  EXPECT_EQ(videos[0].size, content.size());
  EXPECT_TRUE(testing::FileContent(videos[0].filePath) == content);
}

TEST_F(YouTubeUploaderTest, OneEntryFileAtATimeAndNoneAfterRelease) {
  SignIn();
  EXPECT_EQ(VideoUrl(), "") << "before any upload";
  ASSERT_EQ(UploadAndWait(u"first", u"", u""), 201);
  const std::vector<std::string> first = EntryFiles();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].starts_with("XML")) << first[0];
  ASSERT_EQ(UploadAndWait(u"second", u"", u""), 201);
  const std::vector<std::string> second = EntryFiles();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], first[0]);
  Release();
  EXPECT_TRUE(EntryFiles().empty());
}

TEST_F(YouTubeUploaderTest, ASecondUploadWhileTheFirstRunsIsRefusedAndLeavesItsEntryFile) {
  SignIn();
  sandbox::Fault delay;
  delay.kind = sandbox::Fault::Kind::kDelay;
  delay.milliseconds = 1000;
  Sandbox().InjectFault("uploads.gdata.youtube.com", "/feeds/api", delay);
  testing::ScopedEnvironment entryFiles("TMPDIR", entryDirectory);
  ASSERT_EQ(uploader->Upload(u"first", u"", u"", u"Travel", u"", Abi(Wide(videoPath))), 1);
  EXPECT_EQ(uploader->Upload(u"second", u"", u"", u"Travel", u"", Abi(Wide(videoPath))), 0);
  EXPECT_EQ(EntryFiles().size(), 1u);
  EXPECT_EQ(uploader->WaitForUpload(), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 201);
  ASSERT_EQ(Sandbox().Store().Videos("youtube").size(), 1u);
  EXPECT_EQ(Sandbox().Store().Videos("youtube")[0].title, "first");
}

TEST_F(YouTubeUploaderTest, AnEntryFileThatCannotBeCreatedStartsNoUpload) {
  SignIn();
  testing::ScopedEnvironment nowhere("TMPDIR", files.Path() + "/missing");
  EXPECT_EQ(uploader->Upload(u"t", u"d", u"", u"Travel", u"", Abi(Wide(videoPath))), 0);
  EXPECT_EQ(uploader->WaitForUpload(), 0) << "no thread";
  EXPECT_EQ(uploader->GetUploadHttpStatus(), -1);
  EXPECT_TRUE(Sandbox().RequestsTo("uploads.gdata.youtube.com").empty());
}

TEST_F(YouTubeUploaderTest, AFailedUploadGivesNoVideoAddress) {
  SignIn();
  ASSERT_EQ(UploadAndWait(u"t", u"d", u"", u"Movies"), 400) << "Movies is not assignable";
  EXPECT_EQ(VideoUrl(), "");
  sandbox::Fault answer;
  answer.status = 201;
  answer.body = "<entry xmlns='http://www.w3.org/2005/Atom'><id>videos/abc</id></entry>";
  Sandbox().InjectFault("uploads.gdata.youtube.com", "/feeds/api", answer);
  ASSERT_EQ(UploadAndWait(u"t", u"d", u""), 201);
  EXPECT_EQ(VideoUrl(), "") << "the marker at index 0";
  answer.body = "<entry xmlns='http://www.w3.org/2005/Atom'><id>x/videos/a/b</id></entry>";
  Sandbox().InjectFault("uploads.gdata.youtube.com", "/feeds/api", answer);
  ASSERT_EQ(UploadAndWait(u"t", u"d", u""), 201);
  EXPECT_EQ(VideoUrl(), "http://www.youtube.com/watch?v=a/b");
}

TEST_F(YouTubeUploaderTest, PlaylistsAreCreatedFoundByTitleAndFilled) {
  SignIn();
  ASSERT_EQ(UploadAndWait(u"clip", u"", u""), 201);
  const std::string videoId = Sandbox().Store().Videos("youtube").back().id;

  const std::string id = CreatePlaylist(u"Trips & Tours", 1);
  ASSERT_EQ(id.size(), 16u) << id;
  const sandbox::Request creation = Sandbox().RequestsTo("gdata.youtube.com").back();
  EXPECT_TRUE(creation.secure);
  EXPECT_NE(creation.body.find("<title type=\"text\">Trips &amp; Tours</title>\n"),
            std::string::npos);
  EXPECT_EQ(*creation.Find("GData-Version"), "2");
  EXPECT_EQ(*creation.Find("X-GData-Key"), "key=" + kDeveloperKey);
  EXPECT_EQ(*creation.Find("Content-Type"), "application/atom+xml");
  const size_t length = creation.raw.find("Content-Length: ");
  ASSERT_NE(length, std::string::npos);
  EXPECT_EQ(creation.raw.find("Content-Length: ", length + 1), std::string::npos) << creation.raw;
  EXPECT_EQ(*creation.Find("Content-Length"), std::to_string(creation.body.size()));

  // The same title again: the service refuses the duplicate, the lookup finds the playlist.
  EXPECT_EQ(CreatePlaylist(u"Trips & Tours", 1), id);
  EXPECT_EQ(Sandbox().RequestsTo("gdata.youtube.com").back().target,
            "/feeds/api/users/demouser/playlists?v=2");
  // A title that differs in letter case only is not that playlist.
  sandbox::Fault noId;
  noId.status = 500;
  noId.body = "<errors><error><code>InternalError</code></error></errors>";
  Sandbox().InjectFault("gdata.youtube.com", "/feeds/api/users/default/playlists", noId);
  EXPECT_EQ(CreatePlaylist(u"trips & tours", 0), "");
  // Without a connection the previous id comes back.
  const std::string other = CreatePlaylist(u"Winter", 1);
  ASSERT_NE(other, id);
  sandbox::Fault drop;
  drop.kind = sandbox::Fault::Kind::kDropAfterBytes;
  drop.bytes = 0;
  Sandbox().InjectFault("gdata.youtube.com", "/feeds/api/users/default/playlists", drop);
  EXPECT_EQ(CreatePlaylist(u"Spring", 1), other);

  // A title of any length goes out whole.
  const std::u16string longTitle(3000, u'\u00e9');
  const std::string longId = CreatePlaylist(longTitle, 1);
  const ServiceAnswer playlists =
      FetchPage("http://gdata.youtube.com/feeds/api/users/demouser/playlists");
  EXPECT_NE(playlists.body.find("<title>" + Utf8(longTitle) + "</title><summary>for the summer"),
            std::string::npos);
  EXPECT_NE(playlists.body.find(longId), std::string::npos);

  EXPECT_EQ(uploader->AddToPlaylist(Abi(Wide(videoId)), Abi(Wide(id))), 1);
  const ServiceAnswer feed = FetchPage("http://gdata.youtube.com/feeds/api/playlists/" + id);
  EXPECT_NE(feed.body.find("<yt:videoid>" + videoId + "</yt:videoid>"), std::string::npos);
  EXPECT_EQ(uploader->AddToPlaylist(u"NoSuchVideo", Abi(Wide(id))), 0) << "400";
  // The id stays one path segment: nothing can reach another address.
  EXPECT_EQ(uploader->AddToPlaylist(Abi(Wide(videoId)), u"../users/default/playlists"), 0);
  EXPECT_EQ(Sandbox().RequestsTo("gdata.youtube.com").back().target,
            "/feeds/api/playlists/..%2Fusers%2Fdefault%2Fplaylists");
  ASSERT_TRUE(Sandbox().ExpireToken(AccessToken()));
  EXPECT_EQ(uploader->AddToPlaylist(Abi(Wide(videoId)), Abi(Wide(id))), 0) << "401";
  ExpectNoTokenInTheClear();
}

// The lookup takes the first entry of that title, as the service lists them, even one without an
// id: a later playlist of the same title is not it.
TEST_F(YouTubeUploaderTest, TheFirstPlaylistOfTheTitleEndsTheLookupEvenWithoutId) {
  SignIn();
  sandbox::Fault noId;
  noId.status = 500;
  noId.body = "<errors><error><code>InternalError</code></error></errors>";
  Sandbox().InjectFault("gdata.youtube.com", "/feeds/api/users/default/playlists", noId);
  const auto entry = [](const std::string& title, const std::string& id) {
    return "<entry><title>" + title + "</title><yt:playlistId>" + id + "</yt:playlistId></entry>";
  };
  sandbox::Fault feed;
  feed.status = 200;
  feed.body =
      "<feed xmlns='http://www.w3.org/2005/Atom' "
      "xmlns:yt='http://gdata.youtube.com/schemas/2007'>" +
      entry("Other", "PLother") + entry("Trips", "") + entry("Trips", "PLsecond") + "</feed>";
  Sandbox().InjectFault("gdata.youtube.com", "/feeds/api/users/demouser/playlists", feed);
  EXPECT_EQ(CreatePlaylist(u"Trips", 0), "");
  EXPECT_EQ(Sandbox().RequestsTo("gdata.youtube.com").back().target,
            "/feeds/api/users/demouser/playlists?v=2");
}

}  // namespace
}  // namespace onlineupload
