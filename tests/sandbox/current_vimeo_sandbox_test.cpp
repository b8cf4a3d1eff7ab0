// current_vimeo_sandbox_test.cpp - the emulated Vimeo of today's API, endpoint by endpoint: the
// authorization page's checks, the token exchange's, the bearer token's and the video creation's,
// each refusal in Vimeo's own form.
#include <gtest/gtest.h>

#include <algorithm>

#include "onlineupload/credentials.h"
#include "sandbox/consent_page.h"
#include "sandbox/sandbox.h"
#include "sandbox/web_text.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

const std::string kClientId = ONLINEUPLOAD_VIMEO_CONSUMER_KEY;
const std::string kSecret = ONLINEUPLOAD_VIMEO_CONSUMER_SECRET;
const std::string kRedirect = "http://127.0.0.1:4567/vimeo/callback";

// Standard Base64 of text, for the Basic credentials.
std::string Base64(const std::string& text) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3) {
    const size_t n = std::min<size_t>(3, text.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<uint8_t>(text[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

Request ApiRequest(const std::string& method, const std::string& target,
                   const std::vector<HeaderField>& headers = {}, const std::string& body = "",
                   bool secure = true) {
  Request request = BrowserRequest("api.vimeo.com", target, secure);
  request.method = method;
  request.headers.insert(request.headers.end(), headers.begin(), headers.end());
  request.body = body;
  request.bodyLength = body.size();
  request.bodyComplete = true;
  return request;
}

std::string Authorize(const std::string& redirect, const std::string& extra = "",
                      const std::string& responseType = "code") {
  return "/oauth/authorize?response_type=" + responseType + "&client_id=" + kClientId +
         "&redirect_uri=" + PercentEncode(redirect) + "&state=s1&scope=public%20upload" + extra;
}

std::string Header(const Response& response, const std::string& name) {
  for (const HeaderField& header : response.headers) {
    if (header.name == name) return header.value;
  }
  return "";
}

class CurrentVimeoSandboxTest : public testing::SandboxTest {
 protected:
  // A fresh code for the demo user, through the consent page.
  std::string Code() {
    const std::string next =
        Sandbox().FollowConsent("https://api.vimeo.com" + Authorize(kRedirect), true);
    const size_t start = next.find("code=") + 5;
    return next.substr(start, next.find('&', start) - start);
  }

  Response Exchange(const std::string& code, const std::string& credentials,
                    const std::string& grant = "authorization_code",
                    const std::string& redirect = kRedirect, bool secure = true) {
    return Sandbox().Dispatch(ApiRequest(
        "POST", "/oauth/access_token",
        {{"Authorization", "basic " + Base64(credentials)},
         {"Content-Type", "application/x-www-form-urlencoded"}},
        "grant_type=" + grant + "&code=" + code + "&redirect_uri=" + PercentEncode(redirect),
        secure));
  }
};

TEST_F(CurrentVimeoSandboxTest, TheAuthorizationPageAnswersOnlyARegisteredClientAndAddress) {
  const struct {
    std::string target;
    int status;
    std::string location;  // what a refusal sends back to the application
  } cases[] = {
      {Authorize(kRedirect), 200, ""},
      {Authorize("http://127.0.0.1/vimeo/callback"), 200, ""},
      {Authorize("vimeo" + kClientId + "://auth"), 200, ""},
      {Authorize("http://127.0.0.1:4567/other"), 400, ""},
      {Authorize("http://localhost:4567/vimeo/callback"), 400, ""},
      {Authorize(kRedirect, "", "token"), 302,
       kRedirect + "?error=unsupported_response_type&state=s1"},
      {Authorize(kRedirect, "%20rule_the_world"), 302, kRedirect + "?error=invalid_scope&state=s1"},
  };
  for (const auto& c : cases) {
    const Response page = Sandbox().Dispatch(ApiRequest("GET", c.target));
    EXPECT_EQ(page.status, c.status) << c.target;
    EXPECT_EQ(Header(page, "Location"), c.location) << c.target;
  }
}

TEST_F(CurrentVimeoSandboxTest, TheTokenExchangeChecksTheApplicationTheGrantAndTheAddress) {
  const struct {
    const char* name;
    std::string credentials;
    std::string grant;
    std::string redirect;
    bool secure;
    int status;
    std::string error;
  } cases[] = {
      {"no such secret", kClientId + ":x", "authorization_code", kRedirect, true, 401,
       "\"invalid_client\""},
      {"another grant", kClientId + ":" + kSecret, "client_credentials", kRedirect, true, 400,
       "\"unsupported_grant_type\""},
      {"another address", kClientId + ":" + kSecret, "authorization_code",
       "http://127.0.0.1:4567/other", true, 400, "\"invalid_request\""},
      {"plain HTTP", kClientId + ":" + kSecret, "authorization_code", kRedirect, false, 400,
       "\"invalid_request\""},
      {"as asked", kClientId + ":" + kSecret, "authorization_code", kRedirect, true, 200,
       "\"token_type\":\"bearer\""},
  };
  for (const auto& c : cases) {
    const Response answer = Exchange(Code(), c.credentials, c.grant, c.redirect, c.secure);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_NE(answer.body.find(c.error), std::string::npos) << c.name << ": " << answer.body;
  }
  const std::string code = Code();
  EXPECT_EQ(Exchange(code, kClientId + ":" + kSecret).status, 200);
  EXPECT_EQ(Exchange(code, kClientId + ":" + kSecret).status, 400) << "a code serves once";
}

TEST_F(CurrentVimeoSandboxTest, CallsNeedABearerTokenOverHttpsAndAnswerInVimeosErrorForm) {
  const Response granted = Exchange(Code(), kClientId + ":" + kSecret);
  const size_t start = granted.body.find("\"access_token\":\"") + 16;
  const std::string token = granted.body.substr(start, granted.body.find('"', start) - start);
  const HeaderField bearer{"Authorization", "bearer " + token};
  const struct {
    const char* name;
    Request request;
    int status;
    std::string body;
  } cases[] = {
      {"me", ApiRequest("GET", "/me?fields=uri,name", {bearer}), 200,
       "{\"name\":\"Demo User\",\"uri\":\"/users/7361942\"}"},
      {"no token", ApiRequest("GET", "/me"), 401, "\"error_code\":8003"},
      {"unknown token", ApiRequest("GET", "/me", {{"Authorization", "bearer nope"}}), 401,
       "\"error_code\":8003"},
      {"plain HTTP", ApiRequest("GET", "/me", {bearer}, "", false), 403, "\"error_code\":8000"},
      {"no such path", ApiRequest("GET", "/me/nothing", {bearer}), 404, "\"error_code\":5000"},
      {"not tus",
       ApiRequest("POST", "/me/videos", {bearer, {"Content-Type", "application/json"}},
                  "{\"upload\":{\"approach\":\"post\",\"size\":10}}"),
       400, "\"error_code\":2204"},
      {"no such video", ApiRequest("PUT", "/videos/1/tags", {bearer}, "[]"), 404,
       "\"error_code\":5000"},
  };
  for (const auto& c : cases) {
    const Response answer = Sandbox().Dispatch(c.request);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_NE(answer.body.find(c.body), std::string::npos) << c.name << ": " << answer.body;
  }
  EXPECT_EQ(Header(Sandbox().Dispatch(ApiRequest("GET", "/me")), "WWW-Authenticate"),
            "Bearer error=\"invalid_token\"");
}

}  // namespace
}  // namespace onlineupload::sandbox
