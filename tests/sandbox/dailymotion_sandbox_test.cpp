// dailymotion_sandbox_test.cpp - the emulated Dailymotion, endpoint by endpoint, with a raw client:
// what it accepts from the uploader and from standard OAuth 2.0 clients, and how it refuses what
// the real API refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "onlineupload/credentials.h"
#include "raw_client.h"
#include "sandbox/sandbox.h"
#include "sandbox/web_text.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using namespace std::chrono_literals;
using testing::RawResponse;

// These strings are built at start-up in the order they stand, so the key and the redirect address
// must come before the targets made from them.
const std::string kKey = ONLINEUPLOAD_DAILYMOTION_API_KEY;
const std::string kSecret = ONLINEUPLOAD_DAILYMOTION_API_SECRET;
const std::string kRedirect = "http://www.dailymotion.com/en";
// The plus sign in the scope stands for a space, which is why the page and the stored grants show
// "read write".
const std::string kAuthorizeTarget = "/oauth/authorize?response_type=code&client_id=" + kKey +
                                     "&redirect_uri=" + kRedirect +
                                     "&scope=read+write&display=popup";
// The same request as a full address, for FollowConsent; the raw client takes the host and the
// target separately.
const std::string kDialog = "https://api.dailymotion.com" + kAuthorizeTarget;
const std::string kForm = "application/x-www-form-urlencoded";
const std::string kBoundary = "---------------------------0A1B2C3D4E5F";

// The empty line that ends the headers is added straight after extraHeaders, so a header passed
// there must bring its own line end.
std::string Get(const std::string& host, const std::string& target,
                const std::string& extraHeaders = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extraHeaders + "\r\n";
}

// Announces the body's length in bytes. As in Get, extra headers must end with a line break of
// their own.
std::string Post(const std::string& host, const std::string& target, const std::string& type,
                 const std::string& body, const std::string& extraHeaders = "") {
  return "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" +
         body;
}

// Builds a complete multipart body with one part and the closing boundary. The name is the form
// field, which the upload server checks; the fixed file name is where the later title "clip" comes
// from.
std::string FilePart(const std::string& name, const std::string& content) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
         "\"; filename=\"clip.mp4\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content +
         "\r\n--" + kBoundary + "--\r\n";
}

// The raw value of key in a compact JSON answer, with "\/" undone.
std::string JsonValue(const std::string& json, const std::string& key) {
  // The pattern includes the opening quote, so it finds string values only: a number such as
  // expires_in gives an empty string, as does a missing key.
  const std::string pattern = "\"" + key + "\":\"";
  const size_t start = json.find(pattern);
  if (start == std::string::npos) return "";
  const size_t from = start + pattern.size();
  // In {"id":"x12"} the pattern starts at 1 and is 6 long, so the value starts at 7, the closing
  // quote is at 10 and three characters are taken. A value with an escaped quote inside would be
  // cut short there.
  std::string value = json.substr(from, json.find('"', from) - from);
  for (size_t at = value.find("\\/"); at != std::string::npos; at = value.find("\\/", at))
    value.replace(at, 2, "/");
  return value;
}

// Pins both ends of the answer and leaves the message text free. The status is expected twice, in
// the HTTP status and as the code in the body.
void ExpectApiError(const std::optional<RawResponse>& response, int status,
                    const std::string& type) {
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, status) << response->body;
  EXPECT_TRUE(response->body.starts_with("{\"error\":{\"code\":" + std::to_string(status) +
                                         ",\"message\":\""))
      << response->body;
  EXPECT_TRUE(response->body.ends_with(",\"type\":\"" + type + "\"}}")) << response->body;
}

// The token endpoint's errors are flat, with the error name as a string, unlike the nested object
// ExpectApiError looks for.
void ExpectOAuthError(const std::optional<RawResponse>& response, int status,
                      const std::string& error) {
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, status) << response->body;
  EXPECT_TRUE(response->body.starts_with("{\"error\":\"" + error + "\",\"error_description\":\""))
      << response->body;
}

// The helpers build on one another along the path of an upload: consent gives a code, the code a
// token, the token an upload address, the address a file url, and that url a video. When an
// exchange gives no answer they pass on an empty string or no value, so the test's own checks
// report it.
class DailymotionSandboxTest : public onlineupload::testing::SandboxTest {
 protected:
  std::optional<RawResponse> Api(const std::string& request) {
    return testing::ExchangeOnceTls(Sandbox().HttpsPort(), Sandbox().CaBundlePath(),
                                    "api.dailymotion.com", request);
  }
  // One plain port serves several hosts; the Host header in the request selects the API, the
  // upload server or the web site.
  std::optional<RawResponse> Http(const std::string& request) {
    return testing::ExchangeOnce(Sandbox().HttpPort(), request);
  }
  std::string CodeFor(const std::string& account = "") {
    const std::string next = Sandbox().FollowConsent(kDialog, true, account);
    const size_t start = next.find("?code=") + 6;
    return next.substr(start, next.find('&', start) - start);
  }
  std::optional<RawResponse> Exchange(const std::string& body, const std::string& headers = "") {
    return Api(Post("api.dailymotion.com", "/oauth/token", kForm, body, headers));
  }
  // The redirect address must repeat the one used for the consent; a different one is refused as
  // invalid_grant.
  std::string CodeBody(const std::string& code) {
    return "grant_type=authorization_code&client_id=" + kKey + "&client_secret=" + kSecret +
           "&redirect_uri=" + PercentEncode(kRedirect) + "&code=" + code;
  }
  // An access token of account (empty: the first), or of a code granted only scope.
  std::string TokenFor(const std::string& account = "") {
    // Goes through a new consent each time, because a code can be exchanged just once.
    const auto answer = Exchange(CodeBody(CodeFor(account)));
    return answer ? JsonValue(answer->body, "access_token") : "";
  }
  std::string Authorization(const std::string& token) {
    return "Authorization: OAuth " + token + "\r\n";
  }
  // An upload address of the token's account.
  std::string UploadAddress(const std::string& token) {
    const auto answer = Api(Get("api.dailymotion.com", "/file/upload", Authorization(token)));
    return answer ? JsonValue(answer->body, "upload_url") : "";
  }
  // Takes the host and the target from the address the API issued, so the test follows that
  // address instead of assuming its form.
  std::optional<RawResponse> SendFile(const std::string& address, const std::string& body) {
    const auto url = SplitUrl(address);
    if (!url) return std::nullopt;
    return Http(Post(url->host, url->target, "multipart/form-data; boundary=" + kBoundary, body));
  }
  // The url the upload server answers for a file of the token's account.
  std::string UploadedFile(const std::string& token, const std::string& content = "bytes") {
    // Asks for a new address for each file, since an address that has taken a file refuses the
    // next one.
    const auto answer = SendFile(UploadAddress(token), FilePart("file", content));
    return answer ? JsonValue(answer->body, "url") : "";
  }
  // The url is percent-encoded but otherwise passed on as given, which lets a test send a wrongly
  // escaped one and see it refused.
  std::optional<RawResponse> CreateVideo(const std::string& token, const std::string& url) {
    return Api(Post("api.dailymotion.com", "/videos", kForm, "url=" + PercentEncode(url),
                    Authorization(token)));
  }
  // Runs the whole chain from upload address to video with the default content. The video it
  // leaves is unpublished and has no properties set yet.
  std::string NewVideo(const std::string& token) {
    const auto answer = CreateVideo(token, UploadedFile(token));
    return answer ? JsonValue(answer->body, "id") : "";
  }
  std::optional<RawResponse> Edit(const std::string& token, const std::string& id,
                                  const std::string& body) {
    return Api(Post("api.dailymotion.com", "/video/" + id, kForm, body, Authorization(token)));
  }
};

// The page offers both accounts and names the scope. The refusals that follow split in two: doubts
// about the client or its redirect address end in a plain 400, other faults are reported through
// the redirect address.
TEST_F(DailymotionSandboxTest, AuthorizePageShowsConsentForTheDemoApplicationOnly) {
  const auto page = Api(Get("api.dailymotion.com", kAuthorizeTarget));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Demo User"), std::string::npos);
  EXPECT_NE(page->body.find("Second User"), std::string::npos);
  EXPECT_NE(page->body.find("read write"), std::string::npos);

  // The cases are an unknown client, no client, a foreign host, the right host under https, and no
  // redirect address. The fourth differs from the accepted address in its scheme alone, so a
  // comparison of host and path would not be enough.
  for (const std::string& query :
       {"response_type=code&client_id=0123456789abcdef0123&redirect_uri=" + kRedirect,
        "response_type=code&redirect_uri=" + kRedirect,
        "response_type=code&client_id=" + kKey + "&redirect_uri=http://evil.example/en",
        "response_type=code&client_id=" + kKey + "&redirect_uri=https://www.dailymotion.com/en",
        "response_type=code&client_id=" + kKey}) {
    const auto refused = Api(Get("api.dailymotion.com", "/oauth/authorize?" + query));
    ASSERT_TRUE(refused) << query;
    EXPECT_EQ(refused->status, 400) << query;
    EXPECT_EQ(refused->Header("Location"), nullptr) << "no redirect to an unchecked address";
    // The same query through the consent helper must also lead nowhere, which ties its empty
    // result to the refusal seen by the raw client.
    EXPECT_EQ(Sandbox().FollowConsent("https://api.dailymotion.com/oauth/authorize?" + query, true),
              "");
  }
  // Faults of a valid client go back to its redirect address.
  const auto badScope =
      Api(Get("api.dailymotion.com", "/oauth/authorize?response_type=code&client_id=" + kKey +
                                         "&redirect_uri=" + kRedirect + "&scope=read+everything"));
  ASSERT_TRUE(badScope);
  // The client and the redirect address are valid here, so the unknown scope word can be answered
  // with a redirect that carries the error.
  EXPECT_EQ(badScope->status, 302);
  EXPECT_TRUE(badScope->Header("Location")->starts_with(kRedirect + "?error=invalid_scope&"));
}

// Follows both answers of the consent page. The first part uses the helper, the second requests
// the decision link itself with a state parameter added.
TEST_F(DailymotionSandboxTest, AllowAndDenyLeadToTheRedirectAddressWithTheStateHandedBack) {
  const std::string allowed = Sandbox().FollowConsent(kDialog, true);
  ASSERT_TRUE(allowed.starts_with(kRedirect + "?code=")) << allowed;
  EXPECT_TRUE(allowed.ends_with("&scope=read+write")) << allowed;
  Grant code;
  // Picks the account by its displayed name and reads the grant back from the store, which shows
  // that the code belongs to the chosen account and not to the first one.
  EXPECT_EQ(Sandbox().Store().Check("dailymotion", "code", CodeFor("Second User"), &code),
            GrantState::kValid);
  EXPECT_EQ(code.accountId, "x2s3c0n");
  EXPECT_EQ(code.scope, "read write");
  // A name the page does not offer gives an empty result, not a code for some other account.
  EXPECT_EQ(Sandbox().FollowConsent(kDialog, true, "nobody"), "");

  const std::string denied = Sandbox().FollowConsent(kDialog, false);
  EXPECT_TRUE(denied.starts_with(kRedirect + "?error=access_denied&error_description=")) << denied;

  // A standard client's state comes back with either answer, through the page's own links.
  const std::string withState = kAuthorizeTarget + "&state=a%20b%26c";
  // The state decodes to "a b&c", so it would fall apart at the ampersand if it were handed back
  // unencoded. The whole target is encoded once more as the dialog parameter, and just that outer
  // layer may be undone.
  for (const char* allow : {"1", "0"}) {
    const auto decision =
        Api(Get("api.dailymotion.com",
                "/_sandbox/consent?dialog=" + PercentEncode(withState) + "&allow=" + allow));
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->status, 302);
    EXPECT_TRUE(decision->Header("Location")->ends_with("&state=a%20b%26c"))
        << *decision->Header("Location");
  }
  // The redirect address itself has to answer, or a browser would end on an error page after the
  // consent.
  const auto landing = Http(Get("www.dailymotion.com", "/en?code=abc&scope=read"));
  ASSERT_TRUE(landing);
  EXPECT_EQ(landing->status, 200);
}

// Follows one code through its life: exchanged, refused the second time, then the refresh token
// used before and after it is revoked.
TEST_F(DailymotionSandboxTest, TokenEndpointExchangesCodesOnceAndRefreshesUntilRevoked) {
  const std::string code = CodeFor();
  const auto answer = Exchange(CodeBody(code));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  const std::string access = JsonValue(answer->body, "access_token");
  const std::string refresh = JsonValue(answer->body, "refresh_token");
  // Compares the whole body, so the order of the keys, the missing spaces and the bare number are
  // all part of what is expected. The lifetime of 36000 seconds is ten hours.
  EXPECT_EQ(answer->body, "{\"access_token\":\"" + access + "\",\"expires_in\":36000," +
                              "\"refresh_token\":\"" + refresh + "\",\"scope\":\"read write\"}");
  Grant grant;
  ASSERT_EQ(Sandbox().Store().Check("dailymotion", "access_token", access, &grant),
            GrantState::kValid);
  EXPECT_EQ(grant.accountId, "x1d3m0u");
  // The very same body that worked above now fails, so the code is the one thing that can have
  // changed.
  ExpectOAuthError(Exchange(CodeBody(code)), 400, "invalid_grant");

  const std::string refreshBody = "grant_type=refresh_token&client_id=" + kKey +
                                  "&client_secret=" + kSecret + "&refresh_token=" + refresh;
  const auto refreshed = Exchange(refreshBody);
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->status, 200);
  // A refresh hands out a new access token but returns the same refresh token, so a client may go
  // on using the one it stored.
  EXPECT_NE(JsonValue(refreshed->body, "access_token"), access);
  EXPECT_EQ(JsonValue(refreshed->body, "refresh_token"), refresh);
  // Revoking comes after a successful refresh, so the refusal that follows can be put down to the
  // revocation.
  ASSERT_TRUE(Sandbox().Store().Revoke(refresh));
  ExpectOAuthError(Exchange(refreshBody), 400, "invalid_grant");
}

// A wrong key or secret gives 401, while faults of the grant itself give 400. One code serves most
// of the cases.
TEST_F(DailymotionSandboxTest, TokenEndpointRefusesWhatTheServiceRefused) {
  const std::string code = CodeFor();
  // The rows change one thing at a time from a good request. A parameter sent twice counts as a
  // malformed request, even when both values are the same.
  const struct {
    const char* name;
    std::string body;
    int status;
    const char* error;
  } cases[] = {
      {"wrong secret",
       "grant_type=authorization_code&client_id=" + kKey +
           "&client_secret=0000000000000000000000000000000000000000&redirect_uri=" + kRedirect +
           "&code=" + code,
       401, "invalid_client"},
      {"unknown key",
       "grant_type=authorization_code&client_id=00000000000000000000&client_secret=" + kSecret +
           "&redirect_uri=" + kRedirect + "&code=" + code,
       401, "invalid_client"},
      {"other redirect",
       "grant_type=authorization_code&client_id=" + kKey + "&client_secret=" + kSecret +
           "&redirect_uri=http://www.dailymotion.com/fr&code=" + code,
       400, "invalid_grant"},
      {"unknown code", CodeBody("not-a-code"), 400, "invalid_grant"},
      {"no code",
       "grant_type=authorization_code&client_id=" + kKey + "&client_secret=" + kSecret +
           "&redirect_uri=" + kRedirect,
       400, "invalid_request"},
      {"two codes", CodeBody(code) + "&code=" + code, 400, "invalid_request"},
      {"password grant",
       "grant_type=password&client_id=" + kKey + "&client_secret=" + kSecret +
           "&username=u&password=p",
       400, "unsupported_grant_type"},
  };
  // The trace adds the row's name to failures reported inside the shared helper, which could not
  // otherwise be told apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOAuthError(Exchange(c.body), c.status, c.error);
  }
  // The parameters are complete, so the refusal is about the method: they came in the query of a
  // GET.
  ExpectOAuthError(Api(Get("api.dailymotion.com", "/oauth/token?" + CodeBody(code))), 400,
                   "invalid_request");
  // Over plain HTTP the request is refused in the API's nested error form, not in the flat form of
  // the token endpoint.
  ExpectApiError(Http(Post("api.dailymotion.com", "/oauth/token", kForm, CodeBody(code))), 400,
                 "invalid_request");
  // The refusals above left the code unused; it expires all the same.
  Sandbox().AdvanceClock(601s);
  ExpectOAuthError(Exchange(CodeBody(code)), 400, "invalid_grant");
}

TEST_F(DailymotionSandboxTest, StandardClientsAuthenticateWithBasicAndSendTokensAnyWay) {
  // The header is built by a lambda that is called on the spot. The key and secret are joined by a
  // colon before encoding.
  const std::string basic = "Authorization: Basic " + [] {
    // base64 of "key:secret", written out by hand so the test does not share the decoder.
    const std::string text = kKey + ":" + kSecret;
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes become four characters of six bits each. A single byte left over, such as "M"
    // (77), gives 19 and 16, so "TQ" followed by two equals signs. The casts to uint8_t keep bytes
    // above 127 from turning negative before the shift.
    for (size_t i = 0; i < text.size(); i += 3) {
      const uint32_t n = (uint8_t(text[i]) << 16) |
                         (i + 1 < text.size() ? uint8_t(text[i + 1]) << 8 : 0) |
                         (i + 2 < text.size() ? uint8_t(text[i + 2]) : 0);
      out += kAlphabet[(n >> 18) & 63];
      out += kAlphabet[(n >> 12) & 63];
      out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
      out += i + 2 < text.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
  }() + "\r\n";
  // Neither the key nor the secret is in the body, so the exchange can succeed only if the header
  // is read.
  const auto answer =
      Exchange("grant_type=authorization_code&redirect_uri=" + PercentEncode(kRedirect) +
                   "&code=" + CodeFor(),
               basic);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  const std::string token = JsonValue(answer->body, "access_token");

  // The token travels under the scheme the uploader uses, under the standard Bearer scheme, and as
  // a query parameter. All three must give an upload address, with its slashes escaped as the JSON
  // answers do.
  for (const std::string& request :
       {Get("api.dailymotion.com", "/file/upload", "Authorization: OAuth " + token + "\r\n"),
        Get("api.dailymotion.com", "/file/upload", "Authorization: Bearer " + token + "\r\n"),
        Get("api.dailymotion.com", "/file/upload?access_token=" + token)}) {
    const auto upload = Api(request);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 200) << request;
    EXPECT_TRUE(upload->body.starts_with(
        "{\"upload_url\":\"http:\\/\\/upload.dailymotion.com\\/upload?uuid="))
        << upload->body;
  }
  // Parameters in the form body of a POST, token included.
  const std::string url = UploadedFile(token);
  // No Authorization header is sent, so the token has to be taken from the form body.
  const auto created = Api(Post("api.dailymotion.com", "/videos", kForm,
                                "access_token=" + token + "&url=" + PercentEncode(url)));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->status, 200) << created->body;
}

// The order matters: the token is still valid when it is refused over plain HTTP, and is expired
// only afterwards, so the two refusals have different causes.
TEST_F(DailymotionSandboxTest, CallsWithoutAValidTokenOrOverPlainHttpAreRefused) {
  const std::string token = TokenFor();
  // Sending no token gives 403, while a token that is unknown or expired gives 401. The unknown
  // one is also checked for the WWW-Authenticate header.
  ExpectApiError(Api(Get("api.dailymotion.com", "/file/upload")), 403, "access_forbidden");
  const auto bad = Api(Get("api.dailymotion.com", "/file/upload", Authorization("nope")));
  ExpectApiError(bad, 401, "invalid_token");
  EXPECT_NE(bad->Header("WWW-Authenticate"), nullptr);
  ExpectApiError(Http(Get("api.dailymotion.com", "/file/upload", Authorization(token))), 400,
                 "invalid_request");
  ASSERT_TRUE(Sandbox().ExpireToken(token));
  ExpectApiError(Api(Get("api.dailymotion.com", "/file/upload", Authorization(token))), 401,
                 "invalid_token");

  // A token granted without write access reads but cannot upload.
  const std::string readOnly = kDialog.substr(0, kDialog.find("&scope=")) + "&scope=read";
  const std::string next = Sandbox().FollowConsent(readOnly, true);
  // Cut out by hand because CodeFor is tied to the dialog that asks for both scopes. This dialog
  // drops everything from the scope on and asks for reading alone.
  const size_t start = next.find("code=") + 5;
  const auto answer = Exchange(CodeBody(next.substr(start, next.find('&', start) - start)));
  ASSERT_TRUE(answer);
  EXPECT_EQ(JsonValue(answer->body, "scope"), "read");
  // The token is valid, so the answer is 403 with a type of its own instead of the 401 for a bad
  // token.
  ExpectApiError(Api(Get("api.dailymotion.com", "/file/upload",
                         Authorization(JsonValue(answer->body, "access_token")))),
                 403, "insufficient_scope");

  // Unknown paths answer in the API's own error form, over either scheme.
  ExpectApiError(Api(Get("api.dailymotion.com", "/me/nothing")), 404, "not_found");
  ExpectApiError(Http(Get("api.dailymotion.com", "/rest")), 404, "not_found");
  ExpectApiError(Http(Get("upload.dailymotion.com", "/progress")), 404, "not_found");
}

// An address works for one file, in a field named "file", and only in the exact form the API
// issued.
TEST_F(DailymotionSandboxTest, TheUploadServerTakesOneFilePartOnceForAnAddressTheApiIssued) {
  const std::string token = TokenFor();
  const std::string address = UploadAddress(token);
  const auto url = SplitUrl(address);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "http");
  EXPECT_EQ(url->port, 80);
  // The port is the default one for http, so SplitUrl supplies 80 although the address does not
  // spell it out.
  EXPECT_EQ(address.find(":80"), std::string::npos) << "no port in the address";

  // The content is fine; just the field name is wrong.
  ExpectApiError(SendFile(address, FilePart("video", "bytes")), 400, "invalid_parameter");
  // A new address for each attempt, so that a refusal cannot be due to an address used before.
  // This one gets a body that breaks off inside its first part.
  const std::string other = UploadAddress(token);
  ExpectApiError(SendFile(other, "--" + kBoundary + "\r\nbroken"), 400, "invalid_parameter");
  std::string wrongSeal = UploadAddress(token);
  // Makes sure the last character really changes: a 0 becomes 1, and anything else becomes 0.
  // Writing a fixed character could leave the address as it was.
  wrongSeal.back() = wrongSeal.back() == '0' ? '1' : '0';
  ExpectApiError(SendFile(wrongSeal, FilePart("file", "x")), 403, "access_forbidden");

  const std::string fresh = UploadAddress(token);
  const auto stored = SendFile(fresh, FilePart("file", "the bytes"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 200);
  EXPECT_NE(stored->body.find("\"url\":\"http:\\/\\/upload.dailymotion.com\\/files\\/"),
            std::string::npos)
      << stored->body;
  // "the bytes" is 9 bytes long, and the size is given as a string, not as a number.
  EXPECT_NE(stored->body.find("\"size\":\"9\""), std::string::npos);
  // The second file is well formed, so the used address is the reason for the refusal.
  ExpectApiError(SendFile(fresh, FilePart("file", "again")), 403, "access_forbidden");
}

// The three refusals come before the successful creation, which also shows that a refused attempt
// does not use the file up.
TEST_F(DailymotionSandboxTest, VideosAreCreatedOnlyFromTheUrlTheUploadServerIssued) {
  const std::string token = TokenFor();
  const std::string url = UploadedFile(token, "file content");
  std::string escaped = url;
  // After a replacement the slash sits one place further on, so the search resumes at at + 2.
  // "a/b" becomes "a\/b" with the slash at 2, and resuming at 3 avoids finding it again.
  for (size_t at = escaped.find('/'); at != std::string::npos; at = escaped.find('/', at + 2))
    escaped.replace(at, 1, "\\/");
  // This is the url as it stands in the raw JSON answer. A client has to undo the escapes before
  // sending it back.
  ExpectApiError(CreateVideo(token, escaped), 400, "invalid_parameter");
  // The url is genuine, but it was issued to the first account and does not work with another
  // account's token.
  ExpectApiError(CreateVideo(TokenFor("Second User"), url), 400, "invalid_parameter");
  ExpectApiError(CreateVideo(token, "http://upload.dailymotion.com/files/other.mp4"), 400,
                 "invalid_parameter");

  const auto created = CreateVideo(token, url);
  ASSERT_TRUE(created);
  ASSERT_EQ(created->status, 200) << created->body;
  const std::string id = JsonValue(created->body, "id");
  EXPECT_TRUE(created->body.starts_with("{\"id\":\"x")) << created->body;
  // An x and six more characters.
  EXPECT_EQ(id.size(), 7u);
  const auto video = Sandbox().Store().FindVideo("dailymotion", id);
  ASSERT_TRUE(video);
  // "file content" is 12 bytes long. The title comes from the sent file name without its
  // extension, as no title was given.
  EXPECT_EQ(video->size, 12u);
  EXPECT_EQ(video->title, "clip");
  EXPECT_EQ(video->metadata.at("published"), "false");
  EXPECT_EQ(CreateVideo(token, url)->status, 400) << "a file makes one video";
  // The upload server's copy must be gone once the video exists. Its name on disk is the first 32
  // characters after the last slash of the url.
  EXPECT_FALSE(std::filesystem::exists(Sandbox().DataDirectory() + "/dailymotion-uploads/" +
                                       url.substr(url.rfind('/') + 1, 32)));

  // Unpublished, the watch page does not show it yet.
  EXPECT_EQ(Http(Get("www.dailymotion.com", "/video/" + id))->status, 404);
}

// Sets properties in two edits, tries edits that must be refused, then reads the video back
// through the store, the API, the watch page and the dashboard.
TEST_F(DailymotionSandboxTest, TheOwnerSetsPropertiesAndTagsWhichTheWatchPageShows) {
  const std::string token = TokenFor();
  const std::string id = NewVideo(token);
  ASSERT_FALSE(id.empty());
  // The title decodes to "50% & more " and an a with grave accent in UTF-8. It holds a percent
  // sign and an ampersand, so decoding twice or splitting after decoding would spoil it.
  const auto edited = Edit(token, id,
                           "id=" + id +
                               "&title=50%25%20%26%20more%20%c3%a0&channel=news"
                               "&description=two%0d%0alines&published=true&private=true");
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->status, 200) << edited->body;
  // This edit sends the tags alone. The checks below find the title and channel still set, so
  // fields that are left out keep their values.
  ASSERT_EQ(Edit(token, id, "id=" + id + "&tags=a%2cb%20c")->status, 200);
  const auto video = Sandbox().Store().FindVideo("dailymotion", id);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->title, "50% & more \xc3\xa0");
  EXPECT_EQ(video->description, "two\r\nlines");
  EXPECT_EQ(video->metadata.at("channel"), "news");
  EXPECT_EQ(video->metadata.at("private"), "true");
  EXPECT_EQ(video->metadata.at("published"), "true");
  EXPECT_EQ(video->metadata.at("tags"), "a,b c");

  // The first row has a valid token of someone who does not own the video; the others come from
  // the owner but carry a value or field that is not accepted. The fourth names a different video
  // in the body than in the path.
  const struct {
    const char* name;
    std::string token;
    std::string body;
    int status;
    const char* type;
  } refused[] = {
      {"another account", TokenFor("Second User"), "title=x", 403, "access_forbidden"},
      {"unknown channel", token, "channel=cooking", 400, "invalid_parameter"},
      {"not a boolean", token, "private=maybe", 400, "invalid_parameter"},
      {"another id", token, "id=x0000000&title=x", 400, "invalid_parameter"},
      {"unknown field", token, "rating=5", 400, "invalid_parameter"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    ExpectApiError(Edit(c.token, id, c.body), c.status, c.type);
  }
  ExpectApiError(Edit(token, "x0000000", "title=x"), 404, "not_found");
  // Several refused edits carried a title, and none of them may have left a trace.
  EXPECT_EQ(Sandbox().Store().FindVideo("dailymotion", id)->title, video->title);

  const auto fields =
      Api(Get("api.dailymotion.com", "/video/" + id + "?fields=id,channel,tags,private,url"));
  // No token was sent: these fields are open to anyone. They come back in the order requested,
  // with private as a bare boolean and the rest as strings.
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->body,
            "{\"id\":\"" + id +
                "\",\"channel\":\"news\",\"tags\":\"a,b c\","
                "\"private\":true,\"url\":\"http:\\/\\/www.dailymotion.com\\/video\\/" +
                id + "\"}");
  // The watch page finds the video by the id before the underscore and accepts the readable words
  // after it. The title's ampersand has to be escaped in the HTML.
  const auto page = Http(Get("www.dailymotion.com", "/video/" + id + "_50-more_news"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("50% &amp; more"), std::string::npos);
  // Addressed by IP, the same port serves the sandbox's own overview, which lists the video with
  // its address and metadata.
  const auto dashboard = Http(Get("127.0.0.1", "/"));
  ASSERT_TRUE(dashboard);
  EXPECT_NE(dashboard->body.find("http://www.dailymotion.com/video/" + id), std::string::npos);
  EXPECT_NE(dashboard->body.find("channel=news"), std::string::npos);
}

// The limit and the total are both 16, so one page holds the whole list and has_more is false.
TEST_F(DailymotionSandboxTest, ChannelsNeedNoTokenAndAnswerTheRequestedFieldsOnly) {
  const auto answer =
      Api(Get("api.dailymotion.com", "/channels?fields=id,name&language=en&localization=us"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(
      answer->body.starts_with("{\"page\":1,\"limit\":16,\"explicit\":false,\"total\":16,"
                               "\"has_more\":false,\"list\":[{\"id\":\"animals\","
                               "\"name\":\"Animals\"},{\"id\":\"auto\","))
      << answer->body;
  // Fields that were not asked for must be absent, not empty.
  EXPECT_EQ(answer->body.find("description"), std::string::npos);
  // Unlike the calls that need a token, this one is also answered over plain HTTP.
  const auto plain = Http(Get("api.dailymotion.com", "/channels?fields=id"));
  ASSERT_TRUE(plain);
  EXPECT_NE(plain->body.find("{\"id\":\"news\"}"), std::string::npos) << plain->body;
  // One unknown field refuses the whole request, although the other one is valid.
  ExpectApiError(Api(Get("api.dailymotion.com", "/channels?fields=id,owner")), 400,
                 "invalid_parameter");
}

TEST_F(DailymotionSandboxTest, ChunkedBodiesAreTakenLikeAnnouncedOnes) {
  const std::string token = TokenFor();
  const auto chunked = [](const std::string& host, const std::string& target,
                          const std::string& type, const std::string& body,
                          const std::string& headers) {
    // Cuts the body in two so the server has to join chunks. It must be at least two bytes long,
    // since an empty first half would be written as a chunk of size 0, which ends the body.
    const size_t half = body.size() / 2;
    const auto chunk = [](const std::string& part) {
      char size[16];
      // Chunk sizes are hexadecimal: a part of 13 bytes is announced as "d".
      std::snprintf(size, sizeof size, "%zx", part.size());
      return std::string(size) + "\r\n" + part + "\r\n";
    };
    // There is no Content-Length here; the final chunk of size 0 tells the server where the body
    // ends.
    return "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + type +
           "\r\nTransfer-Encoding: chunked\r\n" + headers + "\r\n" + chunk(body.substr(0, half)) +
           chunk(body.substr(half)) + "0\r\n\r\n";
  };
  const auto url = SplitUrl(UploadAddress(token));
  ASSERT_TRUE(url);
  // Both servers are tried: the multipart upload over plain HTTP here, then the form body over
  // TLS.
  const auto uploaded =
      Http(chunked(url->host, url->target, "multipart/form-data; boundary=" + kBoundary,
                   FilePart("file", "chunked bytes"), ""));
  ASSERT_TRUE(uploaded);
  ASSERT_EQ(uploaded->status, 200) << uploaded->body;
  const auto created =
      Api(chunked("api.dailymotion.com", "/videos", kForm,
                  "url=" + PercentEncode(JsonValue(uploaded->body, "url")), Authorization(token)));
  ASSERT_TRUE(created);
  ASSERT_EQ(created->status, 200) << created->body;
  const auto video = Sandbox().Store().FindVideo("dailymotion", JsonValue(created->body, "id"));
  ASSERT_TRUE(video);
  // "chunked bytes" is 13 bytes long, so neither chunk sizes nor line breaks have slipped into the
  // stored file.
  EXPECT_EQ(video->size, 13u);
}

}  // namespace
}  // namespace onlineupload::sandbox
