// current_dailymotion_sandbox_test.cpp - the emulated Dailymotion's answers on today's API with a
// raw client: the sign-in page's checks, the refusals of POST /me/videos, and the Bearer
// challenge of an expired token, beside the classic answers that stay as they were.
#include <gtest/gtest.h>

#include "onlineupload/credentials.h"
#include "raw_client.h"
#include "sandbox/sandbox.h"
#include "sandbox/web_text.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using testing::RawResponse;

const std::string kKey = ONLINEUPLOAD_DAILYMOTION_API_KEY;
const std::string kSecret = ONLINEUPLOAD_DAILYMOTION_API_SECRET;
const std::string kRedirect = "https://www.dailymotion.com/en";
const std::string kForm = "application/x-www-form-urlencoded";

std::string Request(const std::string& method, const std::string& host, const std::string& target,
                    const std::string& body = "", const std::string& headers = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers +
         (body.empty() ? "" : "Content-Type: " + kForm + "\r\n") +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string AuthorizeTarget(const std::string& redirect, const std::string& scope) {
  return "/oauth/authorize?response_type=code&client_id=" + kKey +
         "&redirect_uri=" + PercentEncode(redirect) + "&scope=" + scope + "&state=s1";
}

class CurrentDailymotionSandboxTest : public onlineupload::testing::SandboxTest {
 protected:
  std::optional<RawResponse> Tls(const std::string& host, const std::string& request) {
    return testing::ExchangeOnceTls(Sandbox().HttpsPort(), Sandbox().CaBundlePath(), host, request);
  }
  std::optional<RawResponse> Api(const std::string& method, const std::string& target,
                                 const std::string& token, const std::string& body = "") {
    return Tls("api.dailymotion.com", Request(method, "api.dailymotion.com", target, body,
                                              "Authorization: Bearer " + token + "\r\n"));
  }
  // An access token from today's sign-in (or, classic, from the API host's) for scope.
  std::string Token(bool current = true, const std::string& scope = "manage_videos") {
    const std::string dialog =
        current
            ? "https://www.dailymotion.com" + AuthorizeTarget(kRedirect, scope)
            : "https://api.dailymotion.com/oauth/authorize?response_type=code&client_id=" + kKey +
                  "&redirect_uri=http://www.dailymotion.com/en&scope=" + scope;
    const std::string next = Sandbox().FollowConsent(dialog, true);
    const size_t start = next.find("code=") + 5;
    const std::string code = next.substr(start, next.find('&', start) - start);
    const std::string body =
        "grant_type=authorization_code&client_id=" + kKey + "&client_secret=" + kSecret +
        "&redirect_uri=" + PercentEncode(current ? kRedirect : "http://www.dailymotion.com/en") +
        "&code=" + code;
    const auto answer =
        Tls("api.dailymotion.com", Request("POST", "api.dailymotion.com", "/oauth/token", body));
    const auto json = answer ? answer->body : "";
    const size_t at = json.find("\"access_token\":\"") + 16;
    return json.substr(at, json.find('"', at) - at);
  }
  // The url of a file the upload server holds for the token's account.
  std::string UploadedUrl(const std::string& token) {
    const auto address = Api("GET", "/file/upload", token);
    std::string url = address ? address->body : "";
    const size_t from = url.find("\"upload_url\":\"") + 14;
    url = url.substr(from, url.find('"', from) - from);
    for (size_t at = url.find("\\/"); at != std::string::npos; at = url.find("\\/", at))
      url.replace(at, 2, "/");
    const auto parts = SplitUrl(url);
    if (!parts) return "";
    const std::string boundary = "b0undary";
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.mp4\""
                             "\r\n\r\nbytes\r\n--" +
                             boundary + "--\r\n";
    const std::string exchange = "POST " + parts->target + " HTTP/1.1\r\nHost: " + parts->host +
                                 "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                 body;
    // Classic sign-ins are handed plain HTTP upload addresses, today's HTTPS ones.
    const auto sent = parts->scheme == "https"
                          ? Tls(parts->host, exchange)
                          : testing::ExchangeOnce(Sandbox().HttpPort(), exchange);
    std::string file = sent ? sent->body : "";
    const size_t at = file.find("\"url\":\"") + 7;
    file = file.substr(at, file.find('"', at) - at);
    for (size_t slash = file.find("\\/"); slash != std::string::npos; slash = file.find("\\/"))
      file.replace(slash, 2, "/");
    return file;
  }
};

TEST_F(CurrentDailymotionSandboxTest, TheSignInPageTakesTodaysScopesAndTheHttpsCallbackOnly) {
  const struct {
    const char* what;
    std::string target;
    int status;
    const char* location;  // start of the redirect, or of the page's text
  } cases[] = {
      {"today's scope", AuthorizeTarget(kRedirect, "manage_videos+userinfo"), 200, "<!DOCTYPE"},
      {"the classic scopes are gone", AuthorizeTarget(kRedirect, "read+write"), 302,
       "https://www.dailymotion.com/en?error=invalid_scope"},
      {"a scope is required", AuthorizeTarget(kRedirect, ""), 302,
       "https://www.dailymotion.com/en?error=invalid_scope"},
      {"the classic callback is not today's",
       AuthorizeTarget("http://www.dailymotion.com/en", "manage_videos"), 400, "<!DOCTYPE"},
  };
  for (const auto& c : cases) {
    const auto page = Tls("www.dailymotion.com", Request("GET", "www.dailymotion.com", c.target));
    ASSERT_TRUE(page) << c.what;
    EXPECT_EQ(page->status, c.status) << c.what << ": " << page->body;
    const std::string* location = page->Header("Location");
    const std::string shown = location != nullptr ? *location : page->body;
    EXPECT_TRUE(shown.starts_with(c.location)) << c.what << ": " << shown;
    if (location != nullptr) {
      EXPECT_NE(location->find("&state=s1"), std::string::npos);
    }
  }
  const auto plain = testing::ExchangeOnce(
      Sandbox().HttpPort(),
      Request("GET", "www.dailymotion.com", AuthorizeTarget(kRedirect, "manage_videos")));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 400) << "not over plain HTTP";
}

TEST_F(CurrentDailymotionSandboxTest, PublishingRefusesWhatTheServiceRefuses) {
  const std::string token = Token();
  const std::string fields = "&title=t&published=true";
  const struct {
    const char* what;
    std::string body;
    int status;
    const char* type;
  } cases[] = {
      {"no is_created_for_kids", "channel=news" + fields, 400, "missing_required_parameter"},
      {"no channel", "is_created_for_kids=false" + fields, 400, "missing_required_parameter"},
      {"an empty channel", "channel=&is_created_for_kids=false" + fields, 400,
       "missing_required_parameter"},
      {"an unknown channel", "channel=nope&is_created_for_kids=false" + fields, 400,
       "invalid_parameter"},
      {"kids neither true nor false", "channel=news&is_created_for_kids=maybe" + fields, 400,
       "invalid_parameter"},
      {"an unknown parameter", "channel=news&is_created_for_kids=false&colour=red" + fields, 400,
       "invalid_parameter"},
  };
  for (const auto& c : cases) {
    const auto answer =
        Api("POST", "/me/videos", token, "url=" + PercentEncode(UploadedUrl(token)) + "&" + c.body);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
    EXPECT_NE(answer->body.find("\"type\":\"" + std::string(c.type) + "\""), std::string::npos)
        << c.what << ": " << answer->body;
  }
  EXPECT_TRUE(Sandbox().Store().Videos("dailymotion").empty());

  const std::string classic = Token(false, "read+write");
  const auto refused =
      Api("POST", "/me/videos", classic,
          "url=" + PercentEncode(UploadedUrl(classic)) + "&channel=news&is_created_for_kids=false");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403) << "write is not manage_videos: " << refused->body;
}

TEST_F(CurrentDailymotionSandboxTest, AnExpiredTokenOfTodaysSignInIsNamedInTheBearerChallenge) {
  const struct {
    bool current;
    const char* challenge;
  } cases[] = {
      {true, "Bearer realm=\"api.dailymotion.com\", error=\"expired_token\""},
      {false, "OAuth realm=\"Dailymotion\", error=\"invalid_token\""},
  };
  for (const auto& c : cases) {
    const std::string token = Token(c.current, c.current ? "manage_videos" : "read+write");
    ASSERT_TRUE(Sandbox().ExpireToken(token));
    const auto answer = Api("GET", "/file/upload", token);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    ASSERT_NE(answer->Header("WWW-Authenticate"), nullptr);
    EXPECT_EQ(*answer->Header("WWW-Authenticate"), c.challenge);
  }
}

}  // namespace
}  // namespace onlineupload::sandbox
