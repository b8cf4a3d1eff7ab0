// facebook_sandbox_test.cpp - the emulated Facebook, endpoint by endpoint, with a raw client:
// what it accepts from the uploader and how it refuses everything a real Graph API would refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "onlineupload/credentials.h"
#include "raw_client.h"
#include "sandbox/sandbox.h"
#include "sandbox/web_text.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using namespace std::chrono_literals;
using testing::RawResponse;

// Talks to the running sandbox in raw HTTP text, over TLS or plain, and compares the answers with
// what the uploader relies on. A sign-in runs from the consent dialog's redirect, which carries a
// code, through a POST that trades the code for a token answer. That answer is itself query text,
// so the tests append it unchanged to the /me and /me/videos targets. Checks then look past the
// reply into the sandbox's store, its recorded requests and its dashboard. Codes are spent by one
// exchange and age with the sandbox's clock, so the order of calls within a test matters.
const std::string kAppId = ONLINEUPLOAD_FACEBOOK_APP_ID;
const std::string kSecret = ONLINEUPLOAD_FACEBOOK_APP_SECRET;
const std::string kSuccess = "https://www.facebook.com/connect/login_success.html";
// The same address as kSuccess, percent-encoded for a form body. The two must change together, or
// the exchange would name another redirect than the dialog did.
const std::string kEncodedSuccess = "https%3A%2F%2Fwww.facebook.com%2Fconnect%2Flogin_success.html";
const std::string kDialog = "https://www.facebook.com/dialog/oauth?client_id=" + kAppId +
                            "&redirect_uri=" + kSuccess + "&scope=publish_stream,offline_access";
// The account a consent signs in when no name is given.
const std::string kDemoUserId = "100004417283651";
const std::string kLargeUserId = "100007725190384";

std::string Get(const std::string& host, const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: Tessaloom\r\n\r\n";
}

std::string Post(const std::string& host, const std::string& target, const std::string& contentType,
                 const std::string& body) {
  return "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Values go in exactly as given, with no encoding, so the caller passes the redirect already
// encoded and can also pass a broken value on purpose. The defaults make a valid exchange, and a
// test overrides only the part it wants refused.
std::string ExchangeBody(const std::string& code, const std::string& clientId = kAppId,
                         const std::string& redirect = kEncodedSuccess,
                         const std::string& secret = kSecret) {
  return "client_id=" + clientId + "&redirect_uri=" + redirect + "&client_secret=" + secret +
         "&code=" + code;
}

// The value as the Content-Type header names it. Inside a body each delimiter line puts two more
// dashes in front.
const std::string kBoundary = "---------------------------1A2B3C4D5E6F";

// Writes the close delimiter as well, so this part has to come last in a body. The name parameter
// lets a test send the file under another field name.
std::string FilePart(const std::string& content, const std::string& name = "file") {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
         "\"; filename=\"C:\\Videos\\clip.mp4\"\r\n" +
         "Content-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + kBoundary +
         "--\r\n";
}

// The line break before each delimiter belongs to the delimiter, not to the value, so a title of
// "t" arrives as one character. FilePart finishes the body.
std::string UploadBody(const std::string& title, const std::string& description,
                       const std::string& content) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" + title +
         "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\n" +
         description + "\r\n" + FilePart(content);
}

// The last four characters are the fragment. The state test cuts them off to put a parameter in
// front of them.
const std::string kDenied =
    kSuccess +
    "?error=access_denied&error_code=200&error_description=The+user+denied+your+request."
    "&error_reason=user_denied#_=_";

// A Graph error answer as a whole: message, type, code and an 11-character trace id.
void ExpectGraphError(const std::optional<RawResponse>& response, const std::string& type, int code,
                      int status = 400) {
  // An ASSERT in a helper leaves only the helper: the calling test is marked as failed but carries
  // on with its next statement.
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, status);
  ASSERT_NE(response->Header("Content-Type"), nullptr);
  EXPECT_TRUE(response->Header("Content-Type")->starts_with("application/json"));
  EXPECT_TRUE(response->body.starts_with("{\"error\":{\"message\":\"")) << response->body;
  // Starts at the comma after the message, so the check works for a message of any length and
  // still pins the order of type, code and trace id.
  const std::string tail =
      ",\"type\":\"" + type + "\",\"code\":" + std::to_string(code) + ",\"fbtrace_id\":\"";
  const size_t at = response->body.find(tail);
  ASSERT_NE(at, std::string::npos) << response->body;
  const std::string trace = response->body.substr(at + tail.size());
  // What is left after the tail is the 11-character id plus the three closing characters, a quote
  // and two braces.
  EXPECT_EQ(trace.size(), 11u + 3u) << response->body;
  EXPECT_TRUE(trace.ends_with("\"}}")) << response->body;
}

class FacebookSandboxTest : public onlineupload::testing::SandboxTest {
 protected:
  // The host is given apart from the request because the TLS connection needs it too. The Host
  // header has to be written into the request text by the caller.
  std::optional<RawResponse> Https(const std::string& host, const std::string& request) {
    return testing::ExchangeOnceTls(Sandbox().HttpsPort(), Sandbox().CaBundlePath(), host, request);
  }
  std::optional<RawResponse> Http(const std::string& request) {
    return testing::ExchangeOnce(Sandbox().HttpPort(), request);
  }
  // Cuts the code out of a redirect such as "...?code=abc#_=_": it starts six characters after the
  // question mark and ends at the fragment. This fits kDialog, which sends no state parameter. The
  // account must exist, since FollowConsent returns an empty string for an unknown one and there
  // would be nothing to cut.
  std::string CodeFor(const std::string& account = "") {
    const std::string next = Sandbox().FollowConsent(kDialog, true, account);
    const size_t start = next.find("?code=") + 6;
    return next.substr(start, next.find('#') - start);
  }
  // The token answer, as the uploader keeps it.
  std::string SignIn(const std::string& account = "") {
    // Each call goes through consent again and spends a new code. The result is the whole
    // "access_token=...&expires=..." text, or an empty string if no answer came.
    const auto answer =
        Https("graph.facebook.com",
              Post("graph.facebook.com", "/oauth/access_token", "application/x-www-form-urlencoded",
                   ExchangeBody(CodeFor(account))));
    return answer ? answer->body : "";
  }
  // The token answer becomes the query string of the upload, so a caller can append further
  // parameters to it. The type can be replaced to send a header that does not match the body.
  std::optional<RawResponse> Upload(const std::string& tokenAnswer, const std::string& body,
                                    const std::string& type = "multipart/form-data; boundary=" +
                                                              kBoundary) {
    return Https("graph-video.facebook.com",
                 Post("graph-video.facebook.com", "/me/videos?" + tokenAnswer, type, body));
  }
};

TEST_F(FacebookSandboxTest, DialogShowsConsentForTheDemoApplicationOnly) {
  // Drops the scheme and host, because the request line carries only the path and query.
  const std::string target = kDialog.substr(std::string("https://www.facebook.com").size());
  const auto page = Https("www.facebook.com", Get("www.facebook.com", target));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Demo User"), std::string::npos);
  EXPECT_NE(page->body.find("Large Uploads"), std::string::npos);
  EXPECT_NE(page->body.find("publish_stream,offline_access"), std::string::npos);
  EXPECT_NE(page->body.find("Deny"), std::string::npos);

  // Each query is tried twice, once as a page request that must answer 400 and once through
  // FollowConsent, which must return an empty string. The shortcut may not let through what the
  // page refuses.
  const struct {
    const char* name;
    std::string query;
  } refused[] = {
      {"unknown application", "client_id=12345678901&redirect_uri=" + kSuccess},
      {"application key instead of id",
       std::string("client_id=") + ONLINEUPLOAD_FACEBOOK_APP_KEY + "&redirect_uri=" + kSuccess},
      {"no client_id", "redirect_uri=" + kSuccess},
      {"other redirect",
       "client_id=" + kAppId + "&redirect_uri=https://www.facebook.com/connect/other.html"},
      {"plain http redirect",
       "client_id=" + kAppId + "&redirect_uri=http://www.facebook.com/connect/login_success.html"},
      {"no redirect", "client_id=" + kAppId},
  };
  for (const auto& c : refused) {
    const auto error =
        Https("www.facebook.com", Get("www.facebook.com", "/dialog/oauth?" + c.query));
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->status, 400) << c.name;
    EXPECT_EQ(Sandbox().FollowConsent("https://www.facebook.com/dialog/oauth?" + c.query, true), "")
        << c.name;
  }
}

TEST_F(FacebookSandboxTest, AllowAndDenyLeadToTheLoginSuccessPage) {
  const std::string allowed = Sandbox().FollowConsent(kDialog, true);
  ASSERT_TRUE(allowed.starts_with(kSuccess + "?code=")) << allowed;
  ASSERT_TRUE(allowed.ends_with("#_=_")) << allowed;
  // Six characters are "?code=" and ten are those six plus the four of "#_=_", which leaves the
  // code alone.
  const std::string code =
      allowed.substr(kSuccess.size() + 6, allowed.size() - kSuccess.size() - 10);
  // With only letters, digits, dash and underscore, a code can go into a form body or a query
  // without encoding.
  EXPECT_EQ(
      code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
  Grant grant;
  EXPECT_EQ(Sandbox().Store().Check("facebook", "code", code, &grant), GrantState::kValid);
  EXPECT_EQ(grant.accountId, kDemoUserId);
  EXPECT_NE(CodeFor("Large Uploads"), CodeFor(""));

  EXPECT_EQ(Sandbox().FollowConsent(kDialog, false), kDenied);
  // An unknown account name gives no redirect at all, which differs from the redirect with an
  // error that a denial gives.
  EXPECT_EQ(Sandbox().FollowConsent(kDialog, true, "nobody"), "");

  // The consent page's own links do the same over HTTP(S).
  const std::string target = kDialog.substr(std::string("https://www.facebook.com").size());
  // The dialog's target has its own question mark and ampersands. Unencoded, its parameters after
  // the first would be read as parameters of the consent link.
  const auto deny = Https(
      "www.facebook.com",
      Get("www.facebook.com", "/_sandbox/consent?dialog=" + PercentEncode(target) + "&allow=0"));
  ASSERT_TRUE(deny);
  EXPECT_EQ(deny->status, 302);
  EXPECT_EQ(*deny->Header("Location"), kDenied);
  // The link names the account by its id, whereas FollowConsent is called with the account's name.
  const auto allow =
      Https("www.facebook.com",
            Get("www.facebook.com", "/_sandbox/consent?dialog=" + PercentEncode(target) +
                                        "&allow=1&account=" + kLargeUserId));
  ASSERT_TRUE(allow);
  EXPECT_TRUE(allow->Header("Location")->starts_with(kSuccess + "?code="));

  const auto landing =
      Https("www.facebook.com", Get("www.facebook.com", "/connect/login_success.html?code=abc"));
  ASSERT_TRUE(landing);
  EXPECT_EQ(landing->status, 200);
  EXPECT_NE(landing->body.find("Success"), std::string::npos);
}

TEST_F(FacebookSandboxTest, CodeExchangeAnswersFormEncodedTokenText) {
  const std::string code = CodeFor();
  // A code that arrives percent-encoded is decoded like every form value.
  std::string encoded;
  // Encodes every character, even those that need no encoding: "A" is 0x41, so its high half gives
  // 4 and its low half 1, making "%41". This relies on the code being plain ASCII.
  for (char c : code)
    encoded += "%" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
  const auto answer =
      Https("graph.facebook.com", Post("graph.facebook.com", "/oauth/access_token",
                                       "application/x-www-form-urlencoded", ExchangeBody(encoded)));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  ASSERT_TRUE(answer->body.starts_with("access_token=")) << answer->body;
  EXPECT_TRUE(answer->body.ends_with("&expires=5183999")) << answer->body;
  // Thirteen is the length of "access_token=", so the token runs from there to the ampersand
  // before expires.
  const std::string token = answer->body.substr(13, answer->body.find('&') - 13);
  Grant grant;
  EXPECT_EQ(Sandbox().Store().Check("facebook", "access_token", token, &grant), GrantState::kValid);
  EXPECT_EQ(grant.accountId, kDemoUserId);
}

TEST_F(FacebookSandboxTest, CodeExchangeRefusesWhatFacebookRefuses) {
  const std::string form = "application/x-www-form-urlencoded";
  const std::string used = CodeFor();
  // Spends this code, so that its second use in the table is the reuse being refused.
  ASSERT_EQ(Https("graph.facebook.com",
                  Post("graph.facebook.com", "/oauth/access_token", form, ExchangeBody(used)))
                ->status,
            200);
  // Taken before the clock moves and left alone by the table, so at the end its age is the only
  // reason to refuse it.
  const std::string expired = CodeFor();
  const std::string fresh = CodeFor();
  struct Case {
    const char* name;
    std::string contentType;
    std::string body;
  };
  // Nearly every row starts from the valid exchange of the fresh code and spoils one thing, so the
  // refusal can only come from that. The rows share one code, which works only as long as a
  // refused exchange does not spend it.
  const Case cases[] = {
      {"wrong application id", form, ExchangeBody(fresh, "12345678901")},
      {"application key as id", form, ExchangeBody(fresh, ONLINEUPLOAD_FACEBOOK_APP_KEY)},
      {"wrong secret", form, ExchangeBody(fresh, kAppId, kEncodedSuccess, "0000")},
      {"other redirect", form, ExchangeBody(fresh, kAppId, "https%3A%2F%2Fwww.facebook.com%2F")},
      {"unknown code", form, ExchangeBody("AQnotacode")},
      {"reused code", form, ExchangeBody(used)},
      {"missing code", form,
       "client_id=" + kAppId + "&redirect_uri=" + kEncodedSuccess + "&client_secret=" + kSecret},
      {"code given twice", form, ExchangeBody(fresh) + "&code=" + fresh},
      {"bad percent-encoding", form, ExchangeBody(fresh) + "&x=%G1"},
      {"not a form body", "text/plain", ExchangeBody(fresh)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGraphError(Https("graph.facebook.com", Post("graph.facebook.com", "/oauth/access_token",
                                                      c.contentType, c.body)),
                     "OAuthException", 100);
  }
  // The refused exchanges left the fresh code usable.
  EXPECT_EQ(Https("graph.facebook.com",
                  Post("graph.facebook.com", "/oauth/access_token", form, ExchangeBody(fresh)))
                ->status,
            200);
  // Moves the sandbox's own clock, so no real time passes. After 601 seconds the code that was
  // never exchanged is refused with the same error as an unknown one.
  Sandbox().AdvanceClock(601s);
  ExpectGraphError(Https("graph.facebook.com", Post("graph.facebook.com", "/oauth/access_token",
                                                    form, ExchangeBody(expired))),
                   "OAuthException", 100);
}

TEST_F(FacebookSandboxTest, MeAnswersTheAccountsUploadLimits) {
  const std::string token = SignIn();
  const auto limits = Https("graph.facebook.com",
                            Get("graph.facebook.com", "/me?fields=video_upload_limits&" + token));
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->status, 200);
  // Compares the whole body, so the order of the fields is fixed too: length comes before size,
  // and the id comes last although it was not asked for.
  EXPECT_EQ(limits->body,
            "{\"video_upload_limits\":{\"length\":1200,\"size\":1073741824},\"id\":\"" +
                kDemoUserId + "\"}");

  const auto large =
      Https("graph.facebook.com",
            Get("graph.facebook.com", "/me?fields=video_upload_limits&" + SignIn("Large Uploads")));
  EXPECT_EQ(large->body,
            "{\"video_upload_limits\":{\"length\":14400,\"size\":10737418240},\"id\":\"" +
                kLargeUserId + "\"}");

  // The initializer takes the size limit before the length limit, the reverse of the answer: 4096
  // is the size and 30 the length.
  Sandbox().AddAccount({"facebook", "100000000000042", "Tiny", 4096, 30, {}});
  const auto tiny =
      Https("graph.facebook.com",
            Get("graph.facebook.com", "/me?fields=video_upload_limits&" + SignIn("Tiny")));
  EXPECT_EQ(tiny->body,
            "{\"video_upload_limits\":{\"length\":30,\"size\":4096},\"id\":\"100000000000042\"}");

  // Without a fields parameter the answer falls back to the name and id. A field the service does
  // not know is an error rather than being left out.
  const auto named = Https("graph.facebook.com", Get("graph.facebook.com", "/me?" + token));
  EXPECT_EQ(named->body, "{\"name\":\"Demo User\",\"id\":\"" + kDemoUserId + "\"}");
  ExpectGraphError(
      Https("graph.facebook.com", Get("graph.facebook.com", "/me?fields=birthday&" + token)),
      "OAuthException", 100);
}

TEST_F(FacebookSandboxTest, BadTokensAreRefusedWithCode190) {
  const std::string token = SignIn();
  // ExpireToken takes the bare token, while the requests take the whole answer, so this test keeps
  // both.
  const std::string value = token.substr(13, token.find('&') - 13);
  const auto unknown =
      Https("graph.facebook.com",
            Get("graph.facebook.com",
                "/me?fields=video_upload_limits&access_token=AAAnope&expires=5183999"));
  ExpectGraphError(unknown, "OAuthException", 190);
  EXPECT_TRUE(
      unknown->body.starts_with("{\"error\":{\"message\":\"Error validating access token: "));
  ASSERT_NE(unknown->Header("WWW-Authenticate"), nullptr);

  // A missing token has its own code, 2500. Code 190 is for a token that was sent but is not
  // accepted.
  ExpectGraphError(
      Https("graph.facebook.com", Get("graph.facebook.com", "/me?fields=video_upload_limits")),
      "OAuthException", 2500);
  // The token is never good over plain HTTP, where it would travel in the clear.
  EXPECT_EQ(Http(Get("graph.facebook.com", "/me?fields=video_upload_limits&" + token))->status,
            400);

  // The same token text is sent before and after, so only its expiry can explain the 190. Both the
  // Graph host and the upload host must notice it.
  ASSERT_TRUE(Sandbox().ExpireToken(value));
  ExpectGraphError(Https("graph.facebook.com",
                         Get("graph.facebook.com", "/me?fields=video_upload_limits&" + token)),
                   "OAuthException", 190);
  ExpectGraphError(Upload(token, UploadBody("t", "d", "x")), "OAuthException", 190);
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
}

TEST_F(FacebookSandboxTest, UploadStoresTheVideoAndItsPageShowsIt) {
  const std::string token = SignIn();
  // The length is given because the content starts with a zero byte, at which a plain C string
  // would end. The 31 bytes also hold a line break followed by two dashes, so a parser that does
  // not compare the full boundary would cut the file short.
  const std::string content("\x00\x01video bytes\r\n--not a boundary", 31);
  const auto answer = Upload(
      token, UploadBody("Vacances \xC3\xA0 l'\xC3\xAEle <3", "Line one\r\nline two", content));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  ASSERT_TRUE(answer->body.starts_with("{\"id\":\"") && answer->body.ends_with("\"}"))
      << answer->body;
  // Seven characters stand before the id and two after it, so the substring is the body's length
  // less nine.
  const std::string id = answer->body.substr(7, answer->body.size() - 9);
  EXPECT_EQ(id.size(), 15u);
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);

  const auto video = Sandbox().Store().FindVideo("facebook", id);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->title, "Vacances \xC3\xA0 l'\xC3\xAEle <3");
  EXPECT_EQ(video->description, "Line one\r\nline two");
  EXPECT_EQ(video->accountId, kDemoUserId);
  EXPECT_EQ(video->fileName, "C:\\Videos\\clip.mp4");
  EXPECT_EQ(video->size, content.size());
  // Binary mode keeps line breaks and control bytes as stored, so the comparison is byte for byte.
  std::ifstream file(video->filePath, std::ios::binary);
  std::stringstream stored;
  stored << file.rdbuf();
  EXPECT_EQ(stored.str(), content);

  const auto page = Http(Get("www.facebook.com", "/video/video.php?v=" + id));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // The title was stored as sent and is escaped only for the page: the apostrophe becomes &#39;
  // and the angle bracket &lt;, while the UTF-8 letters stay.
  EXPECT_NE(page->body.find("Vacances \xC3\xA0 l&#39;\xC3\xAEle &lt;3"), std::string::npos);
  EXPECT_NE(page->body.find("Line one"), std::string::npos);
  EXPECT_EQ(Http(Get("www.facebook.com", "/video/video.php?v=123456789012345"))->status, 404);
  EXPECT_EQ(Http(Get("www.facebook.com", "/video/video.php"))->status, 404);

  const auto dashboard = Http(Get("127.0.0.1", "/"));
  EXPECT_NE(dashboard->body.find("http://www.facebook.com/video/video.php?v=" + id),
            std::string::npos);
}

TEST_F(FacebookSandboxTest, UploadRefusesMalformedRequests) {
  const std::string token = SignIn();
  // A complete, valid body that several rows break in one place, so what they add, remove or
  // mismatch is what gets refused.
  const std::string good = UploadBody("t", "d", "content");
  const std::string d = "--" + kBoundary;
  // Broken framing gives GraphMethodException 100, but a well-formed body that merely lacks a file
  // gives OAuthException 353. Cutting four characters from the good body removes the last two
  // dashes and line break, which turns the close delimiter into an ordinary one. The row with two
  // titles puts one more in front of the good body's own.
  const struct {
    const char* name;
    std::string type;
    std::string body;
    std::string errorType;
    int code;
  } cases[] = {
      {"not multipart", "application/x-www-form-urlencoded", "title=t", "GraphMethodException",
       100},
      {"other boundary", "multipart/form-data; boundary=---------------------------000000000000",
       good, "GraphMethodException", 100},
      {"no close delimiter", "multipart/form-data; boundary=" + kBoundary,
       good.substr(0, good.size() - 4), "GraphMethodException", 100},
      {"junk after close", "multipart/form-data; boundary=" + kBoundary, good + "junk",
       "GraphMethodException", 100},
      {"part without disposition", "multipart/form-data; boundary=" + kBoundary,
       d + "\r\nContent-Type: text/plain\r\n\r\nx\r\n" + d + "--\r\n", "GraphMethodException", 100},
      {"title twice", "multipart/form-data; boundary=" + kBoundary,
       d + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\na\r\n" + good,
       "GraphMethodException", 100},
      {"no file part", "multipart/form-data; boundary=" + kBoundary,
       d + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\na\r\n" + d + "--\r\n",
       "OAuthException", 353},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGraphError(Upload(token, c.body, c.type), c.errorType, c.code);
  }
  // The limit is 6 bytes and the good body's file, "content", has 7, so it is one byte too large.
  Sandbox().AddAccount({"facebook", "100000000000043", "Small", 6, 30, {}});
  ExpectGraphError(Upload(SignIn("Small"), good), "OAuthException", 351);
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());

  // A body that stops short of its Content-Length never reaches the service.
  const auto client = testing::RawClient::ConnectTls(
      Sandbox().HttpsPort(), Sandbox().CaBundlePath(), "graph-video.facebook.com");
  ASSERT_TRUE(client);
  const std::string request = Post("graph-video.facebook.com", "/me/videos?" + token,
                                   "multipart/form-data; boundary=" + kBoundary, good);
  // The Content-Length still counts the full body, so the server is left waiting for ten more
  // bytes.
  client->Send(request.substr(0, request.size() - 10));
  // Ends only the sending side, so the server learns that no more will come while its answer can
  // still be read.
  client->HalfClose();
  const auto cut = client->ReadResponse();
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->status, 400);
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
}

TEST_F(FacebookSandboxTest, UnknownPathsAndPlainGraphCallsAreRefused) {
  EXPECT_EQ(Https("www.facebook.com", Get("www.facebook.com", "/nothing"))->status, 404);
  // The Graph hosts answer every path in their JSON error form, never with an HTML page.
  ExpectGraphError(Https("graph.facebook.com", Get("graph.facebook.com", "/nothing")),
                   "OAuthException", 803, 404);
  ExpectGraphError(Https("graph.facebook.com", Get("graph.facebook.com", "/me/nothing/more")),
                   "OAuthException", 2500);
  ExpectGraphError(Https("graph-video.facebook.com", Get("graph-video.facebook.com", "/me")),
                   "GraphMethodException", 100);
  ExpectGraphError(Http(Get("graph.facebook.com", "/nothing")), "OAuthException", 803, 404);
  // Token and body are valid here, so the plain connection is what gets the upload refused.
  ExpectGraphError(
      Http(Post("graph-video.facebook.com", "/me/videos?" + SignIn(),
                "multipart/form-data; boundary=" + kBoundary, UploadBody("t", "d", "x"))),
      "GraphMethodException", 100);
  // Six requests are written out above and the seventh is the token exchange inside SignIn.
  // Following the consent adds none to the record.
  EXPECT_EQ(Sandbox().RequestsTo("facebook").size(), 7u);
}

}  // namespace
}  // namespace onlineupload::sandbox

namespace onlineupload::sandbox {
namespace {

// Needs a real answer from SignIn: on an empty string, substr would throw because position 13 lies
// past its end.
std::string TokenOf(const std::string& answer) { return answer.substr(13, answer.find('&') - 13); }

TEST_F(FacebookSandboxTest, TokensAreAsLongAsTheServicesAndNeedPublishStreamToUpload) {
  const std::string answer = SignIn();
  EXPECT_EQ(TokenOf(answer).size(), 196u);

  // A dialog that asks for less grants less: the token reads limits but cannot upload.
  const std::string narrow = "https://www.facebook.com/dialog/oauth?client_id=" + kAppId +
                             "&redirect_uri=" + kSuccess + "&scope=offline_access";
  // Signs in by hand, because CodeFor always uses kDialog with its wider scope.
  const std::string next = Sandbox().FollowConsent(narrow, true);
  const std::string code =
      next.substr(next.find("?code=") + 6, next.find('#') - next.find("?code=") - 6);
  const auto exchanged =
      Https("graph.facebook.com", Post("graph.facebook.com", "/oauth/access_token",
                                       "application/x-www-form-urlencoded", ExchangeBody(code)));
  ASSERT_TRUE(exchanged);
  ASSERT_EQ(exchanged->status, 200);
  EXPECT_EQ(Https("graph.facebook.com",
                  Get("graph.facebook.com", "/me?fields=video_upload_limits&" + exchanged->body))
                ->status,
            200);
  const auto refused = Upload(exchanged->body, UploadBody("t", "d", "x"));
  // Here 200 is the Graph error code for the missing permission, and 403 is the HTTP status.
  ExpectGraphError(refused, "OAuthException", 200, 403);
  EXPECT_NE(
      refused->body.find("\"message\":\"(#200) Requires extended permission: publish_stream\""),
      std::string::npos);
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());

  // The dashboard shows what each sign-in was granted.
  const auto dashboard = Http(Get("127.0.0.1", "/"));
  ASSERT_TRUE(dashboard);
  EXPECT_NE(dashboard->body.find("<td class=\"scope\">publish_stream,offline_access</td>"),
            std::string::npos);
  // The full cell is matched, so the wider scope, which also ends in offline_access, cannot
  // satisfy this check.
  EXPECT_NE(dashboard->body.find("<td class=\"scope\">offline_access</td>"), std::string::npos);
  EXPECT_EQ(dashboard->body.find(TokenOf(answer)), std::string::npos) << "tokens stay off the page";
}

TEST_F(FacebookSandboxTest, TitlesAndDescriptionsThatAreNotUtf8AreRefused) {
  const std::string token = SignIn();
  // Each row spoils one field and keeps the other valid, so the message must name the right one.
  // The lone 0xE9 promises two more bytes that never come, C0 AF spells a slash in two bytes
  // instead of one, and ED A0 80 encodes the surrogate U+D800.
  const struct {
    const char* name;
    std::string title, description, param;
  } cases[] = {
      {"latin-1 title", "Caf\xe9", "d", "title"},
      {"truncated sequence", "t", "\xe6\x9d", "description"},
      {"overlong slash", "\xc0\xaf", "d", "title"},
      {"surrogate", "t", "\xed\xa0\x80", "description"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = Upload(token, UploadBody(c.title, c.description, "x"));
    ExpectGraphError(answer, "OAuthException", 100);
    EXPECT_NE(answer->body.find("(#100) Param " + c.param + " must be a UTF-8 encoded string"),
              std::string::npos);
  }
  // The body holds only the file part, so the title comes from the query, where %E9 decodes to the
  // same lone byte as in the first row.
  ExpectGraphError(Upload(token + "&title=Caf%E9", FilePart("x")), "OAuthException", 100);
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
  // Valid three-byte and four-byte characters pass. The title begins with the two bytes that were
  // refused as truncated, now followed by their third.
  const auto good =
      Upload(token, UploadBody("\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xa5", "d", "x"));
  EXPECT_EQ(good->status, 200) << good->body;
}

// What a standard OAuth 2.0 or Graph client sends, which the service took.
TEST_F(FacebookSandboxTest, StateBearerTokensQueryTextAndSourcePartsAreTaken) {
  const std::string withState = kDialog + "&state=x%20y%2Fz";
  const std::string allowed = Sandbox().FollowConsent(withState, true);
  // The state comes back encoded just as it was sent, after the code and before the fragment.
  EXPECT_NE(allowed.find("&state=x%20y%2Fz#_=_"), std::string::npos) << allowed;
  EXPECT_EQ(Sandbox().FollowConsent(withState, false),
            kDenied.substr(0, kDenied.size() - 4) + "&state=x%20y%2Fz#_=_");

  // A bearer header takes the token alone, without the name and expiry around it.
  const std::string token = TokenOf(SignIn());
  const auto limits =
      Https("graph.facebook.com",
            "GET /me?fields=video_upload_limits HTTP/1.1\r\nHost: graph.facebook.com"
            "\r\nAuthorization: Bearer " +
                token + "\r\n\r\n");
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->status, 200);
  EXPECT_NE(limits->body.find("\"size\":1073741824"), std::string::npos);
  ExpectGraphError(Https("graph.facebook.com",
                         "GET /me HTTP/1.1\r\nHost: graph.facebook.com\r\nAuthorization: Bearer "
                         "AAAnope\r\n\r\n"),
                   "OAuthException", 190);

  // The file travels under the name "source" and the body has no text parts, so the title and
  // description can only come from the query.
  const std::string body = FilePart("source bytes", "source");
  const auto uploaded =
      Https("graph-video.facebook.com",
            "POST /me/videos?title=From%20the%20query&description=caf%C3%A9 HTTP/1.1\r\n"
            "Host: graph-video.facebook.com\r\nAuthorization: Bearer " +
                token + "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  ASSERT_TRUE(uploaded);
  ASSERT_EQ(uploaded->status, 200) << uploaded->body;
  const std::vector<StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, "From the query");
  EXPECT_EQ(videos[0].description, "caf\xc3\xa9");
  EXPECT_EQ(videos[0].size, 12u);

  // A file under both names is ambiguous, as is none.
  const std::string source = FilePart("a", "source");
  const std::string closing = "--" + kBoundary + "--\r\n";
  // Taking the close delimiter off the first body leaves it ending in a line break, where the
  // second file part can follow. The result is one well-formed body with two files, so the refusal
  // is not about its framing.
  ExpectGraphError(Upload("access_token=" + token,
                          source.substr(0, source.size() - closing.size()) + FilePart("b")),
                   "OAuthException", 353);
}

// A chunked body is as good as one with a Content-Length, to any service.
TEST_F(FacebookSandboxTest, AChunkedUploadIsTaken) {
  const std::string token = SignIn();
  const std::string body = UploadBody("chunked", "d", std::string(5000, 'c'));
  std::string chunked;
  // Splits the body without regard to its parts, so a delimiter or value may be spread over two
  // chunks.
  for (size_t at = 0; at < body.size(); at += 1500) {
    const std::string piece = body.substr(at, 1500);
    char size[16];
    std::snprintf(size, sizeof size, "%zx", piece.size());
    // The size is written in hexadecimal, so a full piece of 1500 bytes is "5dc". The first chunk
    // also carries an extension, which the reader has to skip without taking it for part of the
    // size or data.
    chunked += std::string(size) + (at == 0 ? ";ext=1" : "") + "\r\n" + piece + "\r\n";
  }
  // The chunk of size zero ends the body. A trailer field and an empty line follow, and neither
  // may end up in the upload.
  chunked += "0\r\nX-Trailer: t\r\n\r\n";
  const std::string head = "POST /me/videos?" + token +
                           " HTTP/1.1\r\nHost: graph-video.facebook.com\r\n"
                           "Content-Type: multipart/form-data; boundary=" +
                           kBoundary + "\r\nTransfer-Encoding: chunked\r\n\r\n";
  const auto answer = Https("graph-video.facebook.com", head + chunked);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  const std::vector<StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, "chunked");
  EXPECT_EQ(videos[0].size, 5000u);
  // Selects by host, so the token exchange sent to graph.facebook.com is not counted and only the
  // upload remains.
  const std::vector<Request> seen = Sandbox().RequestsTo("graph-video.facebook.com");
  ASSERT_EQ(seen.size(), 1u);
  // The recorded body is the joined pieces without sizes, extension or trailer, equal to what a
  // Content-Length request would have carried.
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].raw, head + chunked) << "the record keeps the bytes as they came";
}

}  // namespace
}  // namespace onlineupload::sandbox
