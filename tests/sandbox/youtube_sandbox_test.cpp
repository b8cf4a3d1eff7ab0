// youtube_sandbox_test.cpp - the emulated Google and YouTube, endpoint by endpoint, with a raw
// client: what they accept from any standard client and how they refuse what the services refused.
#include <gtest/gtest.h>

#include "onlineupload/credentials.h"
#include "raw_client.h"
#include "sandbox/sandbox.h"
#include "sandbox/web_text.h"
#include "support/random_content.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using namespace std::chrono_literals;
using testing::RawResponse;

// Sends hand-written HTTP/1.1 requests to the sandbox's Google and YouTube hosts and compares
// status codes and raw body text, so spacing, quoting and element order are part of what is
// tested. Most tests start with a sign-in: consent yields a code, the token endpoint trades it for
// tokens, and the access token then goes into the headers of profile, upload and playlist
// requests. Tests also reach into the sandbox to move its clock, revoke tokens and read or add
// stored videos. The upload tests count stored videos exactly, so they need a store that holds
// none for YouTube at the start.
const std::string kClientId = ONLINEUPLOAD_YOUTUBE_CLIENT_ID;
const std::string kSecret = ONLINEUPLOAD_YOUTUBE_CLIENT_SECRET;
const std::string kKey = ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY;
const std::string kOob = "urn:ietf:wg:oauth:2.0:oob";
// The values are already percent-encoded and the path ends inside the query, so tests can append
// "&state=..." or "&access_type=..." directly. It is built from kClientId, which must stay defined
// above it: constants at namespace scope in one source file are initialized in the order they are
// written.
const std::string kAuthPath = "/o/oauth2/auth?client_id=" + kClientId +
                              "&redirect_uri=urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob"
                              "&response_type=code&scope=https%3A%2F%2Fgdata.youtube.com";
const std::string kForm = "application/x-www-form-urlencoded";
// UploadBody writes this between the parts and Upload announces it in the Content-Type header. The
// two must agree, and the text must not occur inside a part, or the body would be split in the
// wrong place.
const std::string kBoundary = "b0undary7Xq";

// The extra text is pasted in before the blank line that ends the headers, so it must be empty or
// made of whole header lines, each ending in CRLF. A missing CRLF would join the last header to
// the end of the block.
std::string Get(const std::string& host, const std::string& target, const std::string& extra = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n";
}

std::string Post(const std::string& host, const std::string& target, const std::string& type,
                 const std::string& body, const std::string& extra = "") {
  // Content-Length is taken from the body's byte count, so a body may hold any bytes, CRLF pairs
  // and binary video included. The same rule for the extra header lines holds here as in Get.
  return "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// Turns each group of three bytes into four characters and pads a short last group. For "Ma" the
// group is 0x4D6100 and bytes is 2, so k = 0 to 2 give indexes 19, 22 and 4, which are T, W and E,
// and k = 3 gives the padding: "TWE=". Empty text gives an empty string.
std::string Base64(const std::string& text) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (size_t i = 0; i < text.size(); i += 3) {
    // The cast to uint8_t keeps a byte of 0x80 or more positive. Where char is signed, it would
    // otherwise be sign-extended and its set upper bits would overwrite the other bytes of the
    // group.
    uint32_t group = static_cast<uint8_t>(text[i]) << 16;
    if (i + 1 < text.size()) group |= static_cast<uint8_t>(text[i + 1]) << 8;
    if (i + 2 < text.size()) group |= static_cast<uint8_t>(text[i + 2]);
    const size_t bytes = std::min<size_t>(3, text.size() - i);
    for (size_t k = 0; k < 4; ++k)
      encoded += k <= bytes ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return encoded;
}

// Returns the title as it stands in the page, still HTML-escaped, so expected values must be
// escaped too. The 7 is the length of the opening tag. The page must contain both tags; a missing
// one is not reported here.
std::string Title(const RawResponse& page) {
  const size_t start = page.body.find("<title>") + 7;
  return page.body.substr(start, page.body.find("</title>") - start);
}

// Title, category and scheme are inserted as they are, so the caller passes text already escaped
// for XML, such as "Sea &lt;3". The prefixes a and m are arbitrary names bound to the Atom and
// media namespaces, so the server has to resolve namespaces rather than look for fixed prefixes.
std::string UploadEntry(
    const std::string& title, const std::string& category,
    const std::string& scheme = "http://gdata.youtube.com/schemas/2007/categories.cat") {
  return "<?xml version='1.0'?><a:entry xmlns:a='http://www.w3.org/2005/Atom' "
         "xmlns:m='http://search.yahoo.com/mrss/' xmlns:yt='http://gdata.youtube.com/schemas/2007'>"
         "<m:group><m:title>" +
         title +
         "</m:title><m:description>About &amp; more</m:description>"
         "<m:category scheme='" +
         scheme + "'>" + category +
         "</m:category>"
         "<m:keywords>a, b</m:keywords><yt:private/></m:group></a:entry>";
}

// Builds the browser-style form upload, with the entry first and the video second. The defaults
// are the names the server accepts: "xml" for the entry, and for the video the same name as in the
// Slug header. The CRLF before each delimiter belongs to the delimiter, so the video part is
// exactly the 11 bytes of "VIDEO BYTES".
std::string UploadBody(const std::string& entry, const std::string& xmlName = "xml",
                       const std::string& videoName = "clip.mp4") {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + xmlName +
         "\"; filename=\"XML1.tmp\"\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n" +
         entry + "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + videoName +
         "\"; filename=\"clip.mp4\"\r\nContent-Type: video/mp4\r\n\r\nVIDEO BYTES\r\n--" +
         kBoundary + "--\r\n";
}

// Gives the tests the sign-in chain in small steps: CodeFor obtains a code, ExchangeBody wraps it
// in a form, Token posts that form, and SignIn runs all three and picks out the tokens. A test
// that needs a faulty request can replace a single step and keep the others.
class YouTubeSandboxTest : public onlineupload::testing::SandboxTest {
 protected:
  // The host is passed separately although the request text already has a Host header. Callers
  // give the same name in both places. An empty optional means there was no response to inspect.
  std::optional<RawResponse> Https(const std::string& host, const std::string& request) {
    return testing::ExchangeOnceTls(Sandbox().HttpsPort(), Sandbox().CaBundlePath(), host, request);
  }
  std::optional<RawResponse> Http(const std::string& request) {
    return testing::ExchangeOnce(Sandbox().HttpPort(), request);
  }
  // The code the approval page shows after Allow.
  std::string CodeFor(const std::string& account = "", const std::string& extra = "") {
    // The outcome travels percent-encoded in the response parameter of the approval address, so
    // parsing the query as a form decodes it. Everything after "code=" is taken, which works
    // because the code comes last even when a state is sent: "state=xyz&code=4/abc" gives "4/abc".
    // Consent must have been granted, since a denial carries no code.
    const std::string next =
        Sandbox().FollowConsent("https://accounts.google.com" + kAuthPath + extra, true, account);
    const auto response = FormFields::Parse(next.substr(next.find('?') + 1));
    const std::string outcome = *response->Find("response");
    return outcome.substr(outcome.find("code=") + 5);
  }
  std::optional<RawResponse> Token(const std::string& body, const std::string& extra = "") {
    return Https("accounts.google.com",
                 Post("accounts.google.com", "/o/oauth2/token", kForm, body, extra));
  }
  // The redirect address must be the one the code was requested with, here the one in kAuthPath;
  // another one is answered with redirect_uri_mismatch. The code is percent-encoded because it
  // contains a slash.
  std::string ExchangeBody(const std::string& code) {
    return "code=" + PercentEncode(code) + "&client_id=" + kClientId + "&client_secret=" + kSecret +
           "&redirect_uri=" + PercentEncode(kOob) + "&grant_type=authorization_code";
  }
  // The access and refresh tokens of a new sign-in.
  std::pair<std::string, std::string> SignIn(const std::string& account = "") {
    const auto answer = Token(ExchangeBody(CodeFor(account)));
    // Looks for the name in the token endpoint's own layout, with a space on both sides of the
    // colon, and reads up to the next quote without handling escapes. An absent field gives an
    // empty string, so a sign-in without a refresh token still returns a pair.
    auto value = [&](const std::string& name) {
      const std::string marker = "\"" + name + "\" : \"";
      const size_t start = answer->body.find(marker);
      if (start == std::string::npos) return std::string();
      return answer->body.substr(
          start + marker.size(),
          answer->body.find('"', start + marker.size()) - start - marker.size());
    };
    return {value("access_token"), value("refresh_token")};
  }
  // Both lines end in CRLF, so the result can be passed as extra headers and further lines such as
  // Slug can be appended to it.
  std::string Authorized(const std::string& token) {
    return "Authorization: Bearer " + token + "\r\nX-GData-Key: key=" + kKey + "\r\n";
  }
  std::optional<RawResponse> Upload(const std::string& body, const std::string& extra) {
    return Https("uploads.gdata.youtube.com",
                 Post("uploads.gdata.youtube.com", "/feeds/api/users/default/uploads",
                      "multipart/form-data; boundary=" + kBoundary, body, extra));
  }
};

// A fatal assertion leaves only this function, so after a missing response the calling test goes
// on with its next check. The body is printed on failure because it holds the error code the
// server really chose.
void ExpectGDataError(const std::optional<RawResponse>& response, int status,
                      const std::string& code) {
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, status) << response->body;
  EXPECT_TRUE(response->body.starts_with("<?xml version='1.0' encoding='UTF-8'?><errors><error>"))
      << response->body;
  EXPECT_NE(response->body.find("<code>" + code + "</code>"), std::string::npos) << response->body;
}

TEST_F(YouTubeSandboxTest, TheSignInPageAcceptsTheInstalledApplicationOnly) {
  const auto page = Https("accounts.google.com", Get("accounts.google.com", kAuthPath));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Demo User"), std::string::npos);
  EXPECT_NE(page->body.find("https://gdata.youtube.com"), std::string::npos);
  // A plain HTTP request for the sign-in page is not served but redirected to the same path and
  // query over TLS, so no parameter is lost on the way.
  const auto plain = Http(Get("accounts.google.com", kAuthPath));
  EXPECT_EQ(plain->status, 302);
  EXPECT_EQ(*plain->Header("Location"), "https://accounts.google.com" + kAuthPath);

  // The common part holds a valid response type and scope, and each case adds or omits one thing
  // around it. The last two cases spell out their own query because they have to change or drop
  // what this part already contains.
  const std::string base = "/o/oauth2/auth?response_type=code&scope=https://gdata.youtube.com";
  const struct {
    const char* name;
    std::string target;
  } refused[] = {
      {"unknown client", base + "&client_id=1.apps.example&redirect_uri=" + kOob},
      {"no client", base + "&redirect_uri=" + kOob},
      {"web redirect", base + "&client_id=" + kClientId + "&redirect_uri=https://evil.example/"},
      {"no redirect", base + "&client_id=" + kClientId},
      {"token response type", "/o/oauth2/auth?response_type=token&scope=x&client_id=" + kClientId +
                                  "&redirect_uri=" + kOob},
      {"no scope",
       "/o/oauth2/auth?response_type=code&client_id=" + kClientId + "&redirect_uri=" + kOob},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Https("accounts.google.com", Get("accounts.google.com", c.target))->status, 400);
    // An empty string means consent led to no redirect. A request that fails validation has to end
    // on Google's own page with status 400, because sending the browser on to an unverified
    // address would hand control to whoever supplied it.
    EXPECT_EQ(Sandbox().FollowConsent("https://accounts.google.com" + c.target, true), "");
  }
}

TEST_F(YouTubeSandboxTest, TheApprovalPageTitleCarriesTheOutcome) {
  struct Case {
    const char* name;
    std::string query;
    bool allow;
    std::string titleStart;
  };
  // The state is shown decoded, "s%2F1" becoming "s/1". Its place differs by outcome: before the
  // code on success, after the error on denial. Only the start of the title is given because the
  // rest of a code differs from one sign-in to the next.
  const Case cases[] = {
      {"allowed", "", true, "Success code=4/"},
      {"allowed with state", "&state=s%2F1", true, "Success state=s/1&code=4/"},
      {"denied", "", false, "Denied error=access_denied"},
      {"denied with state", "&state=xyz", false, "Denied error=access_denied&state=xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string next =
        Sandbox().FollowConsent("https://accounts.google.com" + kAuthPath + c.query, c.allow);
    ASSERT_TRUE(next.starts_with("https://accounts.google.com/o/oauth2/approval?response="))
        << next;
    // The approval address is absolute, while a request line needs only the path and query, so the
    // scheme and host are cut off by their length.
    const auto page = Https(
        "accounts.google.com",
        Get("accounts.google.com", next.substr(std::string("https://accounts.google.com").size())));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The title text contains an ampersand when a state is present, and the page shows it as
    // "&amp;". Escaping the expected text the same way makes the two comparable.
    EXPECT_TRUE(Title(*page).starts_with(EscapeHtml(c.titleStart))) << Title(*page);
  }
  // A loopback redirect gets code (or error) and state in its query, as standard clients expect.
  const std::string loopback =
      "/o/oauth2/auth?response_type=code&scope=https://gdata.youtube.com"
      "&client_id=" +
      kClientId + "&redirect_uri=http://127.0.0.1:8123/cb&state=abc";
  const std::string allowed =
      Sandbox().FollowConsent("https://accounts.google.com" + loopback, true);
  // In the loopback query the slash of the code appears as "%2F", whereas the approval title shows
  // it plainly. The denied address is compared in full because nothing in it varies.
  EXPECT_TRUE(allowed.starts_with("http://127.0.0.1:8123/cb?code=4%2F")) << allowed;
  EXPECT_TRUE(allowed.ends_with("&state=abc")) << allowed;
  EXPECT_EQ(Sandbox().FollowConsent("https://accounts.google.com" + loopback, false),
            "http://127.0.0.1:8123/cb?error=access_denied&state=abc");
}

TEST_F(YouTubeSandboxTest, TheTokenEndpointAnswersInGooglesSpacedJson) {
  const auto answer = Token(ExchangeBody(CodeFor()));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(answer->body.starts_with("{\n  \"access_token\" : \"ya29.")) << answer->body;
  // Fixes the order, the line breaks and the spaces around the colons. A client that searches the
  // text instead of parsing JSON depends on all three.
  EXPECT_NE(answer->body.find(",\n  \"token_type\" : \"Bearer\",\n  \"expires_in\" : 3600,\n"
                              "  \"refresh_token\" : \"1/"),
            std::string::npos)
      << answer->body;

  // Client credentials in an HTTP Basic header instead of the body.
  const std::string basic = "Authorization: Basic " + Base64(kClientId + ":" + kSecret) + "\r\n";
  // The body has no client_id or client_secret, so the exchange can only succeed if the server
  // reads them from the header. A new code is fetched because the first exchange has spent the
  // previous one.
  const auto viaBasic = Token(
      "code=" + CodeFor() + "&redirect_uri=" + kOob + "&grant_type=authorization_code", basic);
  EXPECT_EQ(viaBasic->status, 200) << viaBasic->body;

  // Online access brings no refresh token.
  const auto online = Token(ExchangeBody(CodeFor("", "&access_type=online")));
  EXPECT_EQ(online->status, 200);
  EXPECT_EQ(online->body.find("refresh_token"), std::string::npos);
}

TEST_F(YouTubeSandboxTest, TheTokenEndpointRefusesWhatGoogleRefuses) {
  // Two codes are needed: one spent here, to show that a second use is refused, and one kept
  // unspent, so that most refusals below have a valid code and fail for the stated reason alone.
  const std::string used = CodeFor();
  ASSERT_EQ(Token(ExchangeBody(used))->status, 200);
  const std::string fresh = CodeFor();
  const std::string good = ExchangeBody(fresh);
  const struct {
    const char* name;
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      {"wrong secret",
       "code=" + fresh + "&client_id=" + kClientId + "&client_secret=x" + "&redirect_uri=" + kOob +
           "&grant_type=authorization_code",
       401, "invalid_client"},
      {"unknown client",
       "code=" + fresh + "&client_id=1.apps&client_secret=" + kSecret + "&redirect_uri=" + kOob +
           "&grant_type=authorization_code",
       401, "invalid_client"},
      {"reused code", ExchangeBody(used), 400, "invalid_grant"},
      {"unknown code", ExchangeBody("4/nothing"), 400, "invalid_grant"},
      {"other redirect",
       "code=" + fresh + "&client_id=" + kClientId + "&client_secret=" + kSecret +
           "&redirect_uri=http://localhost/&grant_type=authorization_code",
       400, "redirect_uri_mismatch"},
      {"no grant type", "code=" + fresh + "&client_id=" + kClientId + "&client_secret=" + kSecret,
       400, "invalid_request"},
      {"other grant type", good.substr(0, good.find("&grant_type")) + "&grant_type=password", 400,
       "unsupported_grant_type"},
      {"bad encoding", good + "&x=%G1", 400, "invalid_request"},
  };
  // No case may spend the fresh code. If a refusal did, a later case could fail with invalid_grant
  // instead of its own error, and the successful exchange after the loop would fail too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = Token(c.body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_TRUE(answer->body.starts_with("{\n  \"error\" : \"" + c.error + "\",\n"))
        << answer->body;
  }
  EXPECT_EQ(Http(Post("accounts.google.com", "/o/oauth2/token", kForm, good))->status, 403)
      << "secrets only over TLS";
  EXPECT_EQ(Token(good)->status, 200) << "the refusals left the fresh code usable";
  // The new code is requested after the clock has moved, so its age must be counted from the moved
  // time. If issue and exchange used different clocks, the code would look about ten minutes old
  // at once.
  Sandbox().AdvanceClock(601s);
  EXPECT_EQ(Token(ExchangeBody(CodeFor()))->status, 200) << "a code issued now is fresh";
}

TEST_F(YouTubeSandboxTest, RefreshGivesANewAccessTokenUntilRevoked) {
  const auto [access, refresh] = SignIn();
  // The same body is sent twice, before and after revocation, so the change from 200 to 400 can
  // only come from the revoked token. The refresh answer must hold a new access token and must not
  // repeat the refresh token.
  const std::string body = "client_id=" + kClientId + "&client_secret=" + kSecret +
                           "&refresh_token=" + refresh + "&grant_type=refresh_token";
  const auto answer = Token(body);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(answer->body.starts_with("{\n  \"access_token\" : \"ya29.")) << answer->body;
  EXPECT_EQ(answer->body.find("refresh_token"), std::string::npos);
  EXPECT_EQ(answer->body.find(access), std::string::npos);
  ASSERT_TRUE(Sandbox().Store().Revoke(refresh));
  EXPECT_EQ(Token(body)->status, 400);
}

TEST_F(YouTubeSandboxTest, TokenInformationFallsWithTheClock) {
  const std::string access = SignIn().first;
  const auto first =
      Https("www.googleapis.com",
            Get("www.googleapis.com", "/oauth2/v1/tokeninfo?access_token=" + access));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_TRUE(first->body.starts_with("{\n \"issued_to\": \"" + kClientId + "\",\n"))
      << first->body;
  // This endpoint uses a different JSON layout from the token endpoint: one space of indentation
  // and none before the colon. A token granted for 3600 seconds already reports 3599 here, and
  // after the clock moves by 599 the expected value is 3599 - 599 = 3000.
  EXPECT_NE(
      first->body.find("\n \"scope\": \"https://gdata.youtube.com\",\n \"expires_in\": 3599,\n"),
      std::string::npos)
      << first->body;
  Sandbox().AdvanceClock(599s);
  // The second query sends the token in a posted form instead of the address, so both ways of
  // passing it are covered.
  const auto later = Https("www.googleapis.com", Post("www.googleapis.com", "/oauth2/v1/tokeninfo",
                                                      kForm, "access_token=" + access));
  EXPECT_NE(later->body.find("\"expires_in\": 3000,"), std::string::npos) << later->body;
  const auto bad = Https("www.googleapis.com",
                         Get("www.googleapis.com", "/oauth2/v1/tokeninfo?access_token=ya29.x"));
  EXPECT_EQ(bad->status, 400);
  EXPECT_EQ(bad->body,
            "{\n \"error\": \"invalid_token\",\n \"error_description\": \"Invalid Value\"\n}");
  const auto unknown = Https("www.googleapis.com", Get("www.googleapis.com", "/nothing"));
  EXPECT_EQ(unknown->status, 404);
  EXPECT_TRUE(unknown->body.starts_with("{\n \"error\": {")) << unknown->body;
}

TEST_F(YouTubeSandboxTest, TheCategoryDocumentUsesThePrefixesAsWritten) {
  const auto document = Http(Get("gdata.youtube.com", "/schemas/2007/categories.cat"));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->status, 200);
  const std::string& xml = document->body;
  EXPECT_TRUE(
      xml.starts_with("<?xml version='1.0' encoding='UTF-8'?><app:categories "
                      "xmlns:app='http://www.w3.org/2007/app' "))
      << xml;
  // The leading space and the quote right after the equals sign make this match only a default
  // namespace declaration, not prefixed ones such as "xmlns:app='".
  EXPECT_EQ(xml.find(" xmlns='"), std::string::npos) << "no default namespace";
  EXPECT_NE(xml.find("scheme='http://gdata.youtube.com/schemas/2007/categories.cat'"),
            std::string::npos);
  // Three kinds of category are checked: assignable with a label, whose ampersand is escaped in
  // the attribute, deprecated, and assignable without any label. A reader of this document must
  // cope with the missing label.
  EXPECT_NE(xml.find("<atom:category term='Film' label='Film &amp; Animation' xml:lang='en-US'>"
                     "<yt:assignable/>"),
            std::string::npos);
  EXPECT_NE(
      xml.find("<atom:category term='Movies' label='Movies' xml:lang='en-US'><yt:deprecated/>"),
      std::string::npos);
  EXPECT_NE(xml.find("<atom:category term='Shows' xml:lang='en-US'><yt:assignable/>"),
            std::string::npos);
}

TEST_F(YouTubeSandboxTest, TheProfileNeedsAValidTokenOverTls) {
  const std::string access = SignIn().first;
  const std::string entryEnd =
      "<yt:maxUploadDuration seconds='900'/><yt:username display='Demo User'>demouser</yt:username>"
      "</entry>";
  // The token is accepted either in the Authorization header or as the access_token query
  // parameter, and both must give the same profile.
  for (const std::string& request :
       {Get("gdata.youtube.com", "/feeds/api/users/default",
            "Authorization: Bearer " + access + "\r\n"),
        Get("gdata.youtube.com", "/feeds/api/users/default?v=2.1&access_token=" + access)}) {
    const auto profile = Https("gdata.youtube.com", request);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->status, 200);
    EXPECT_TRUE(profile->body.ends_with(entryEnd)) << profile->body;
  }
  // The same token over plain HTTP is refused before it is looked at.
  ExpectGDataError(Http(Get("gdata.youtube.com", "/feeds/api/users/default",
                            "Authorization: Bearer " + access + "\r\n")),
                   403, "HttpsRequiredException");
  ExpectGDataError(
      Http(Get("gdata.youtube.com", "/feeds/api/users/default?access_token=" + access)), 403,
      "HttpsRequiredException");
  ExpectGDataError(Https("gdata.youtube.com", Get("gdata.youtube.com", "/feeds/api/users/default")),
                   401, "InvalidToken");
  // One second past the token's 3600 second life. This has to come after the checks that need the
  // token to be valid; the email token below is issued after the jump, so it has not expired when
  // it is refused.
  Sandbox().AdvanceClock(3601s);
  ExpectGDataError(Https("gdata.youtube.com", Get("gdata.youtube.com", "/feeds/api/users/default",
                                                  "Authorization: Bearer " + access + "\r\n")),
                   401, "InvalidToken");
  // A token granted for another scope is no YouTube token.
  const std::string next = Sandbox().FollowConsent(
      "https://accounts.google.com/o/oauth2/auth?client_id=" + kClientId + "&redirect_uri=" + kOob +
          "&response_type=code&scope=https://www.googleapis.com/auth/userinfo.email",
      true);
  const std::string outcome = *FormFields::Parse(next.substr(next.find('?') + 1))->Find("response");
  // The request carried no state, so the outcome starts with "code=" and cutting 5 characters
  // leaves the code.
  const auto email = Token(ExchangeBody(outcome.substr(5)));
  const size_t start = email->body.find("ya29.");
  ASSERT_NE(start, std::string::npos) << email->body;
  // The token is cut out by its prefix up to the closing quote. The token is genuine and current,
  // so the 401 that follows can only be due to its scope.
  const std::string emailToken = email->body.substr(start, email->body.find('"', start) - start);
  ExpectGDataError(Https("gdata.youtube.com", Get("gdata.youtube.com", "/feeds/api/users/default",
                                                  "Authorization: Bearer " + emailToken + "\r\n")),
                   401, "InvalidToken");
  // A public profile by user name needs no token; unknown paths answer in the GData form.
  EXPECT_EQ(Http(Get("gdata.youtube.com", "/feeds/api/users/demouser"))->status, 200);
  ExpectGDataError(Http(Get("gdata.youtube.com", "/feeds/api/users/nobody")), 404,
                   "ResourceNotFoundException");
  ExpectGDataError(Http(Get("gdata.youtube.com", "/nothing/here")), 404,
                   "ResourceNotFoundException");
}

// alt=json gets the profile entry in GData's JSON form, with a token or by name; alt=atom or none
// gets the Atom entry; another form is refused.
TEST_F(YouTubeSandboxTest, TheProfileAnswersInGDataJsonWithAltJson) {
  const std::string access = SignIn().first;
  const std::string json =
      "{\"version\":\"1.0\",\"encoding\":\"UTF-8\",\"entry\":{"
      "\"xmlns\":\"http://www.w3.org/2005/Atom\",\"xmlns$media\":\"http://search.yahoo.com/mrss/\","
      "\"xmlns$gd\":\"http://schemas.google.com/g/2005\","
      "\"xmlns$yt\":\"http://gdata.youtube.com/schemas/2007\","
      "\"id\":{\"$t\":\"tag:youtube.com,2008:user:UCx7Jm2QdV4pL9sKe3RtWb8A\"},"
      "\"category\":[{\"scheme\":\"http://schemas.google.com/g/2005#kind\","
      "\"term\":\"http://gdata.youtube.com/schemas/2007#userProfile\"}],"
      "\"title\":{\"$t\":\"Demo User\"},"
      "\"author\":[{\"name\":{\"$t\":\"demouser\"},"
      "\"uri\":{\"$t\":\"http://gdata.youtube.com/feeds/api/users/demouser\"}}],"
      "\"yt$maxUploadDuration\":{\"seconds\":\"900\"},"
      "\"yt$username\":{\"$t\":\"demouser\",\"display\":\"Demo User\"}}}";
  struct Case {
    std::string target;
    std::string contentType;  // empty: refused with 400
  };
  const Case cases[] = {
      {"/feeds/api/users/default?v=2.1&alt=json", "application/json"},
      {"/feeds/api/users/demouser?alt=json", "application/json"},
      {"/feeds/api/users/default?alt=atom", "application/atom+xml"},
      {"/feeds/api/users/default", "application/atom+xml"},
      {"/feeds/api/users/default?alt=rss", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto profile =
        Https("gdata.youtube.com",
              Get("gdata.youtube.com", c.target, "Authorization: Bearer " + access + "\r\n"));
    if (c.contentType.empty()) {
      ExpectGDataError(profile, 400, "InvalidRequestUriException");
      continue;
    }
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->status, 200);
    ASSERT_NE(profile->Header("Content-Type"), nullptr);
    EXPECT_EQ(profile->Header("Content-Type")->rfind(c.contentType, 0), 0u);
    if (c.contentType == "application/json") {
      EXPECT_EQ(profile->body, json);
    } else {
      EXPECT_TRUE(profile->body.ends_with("demouser</yt:username></entry>")) << profile->body;
    }
  }
}

TEST_F(YouTubeSandboxTest, TheDirectUploadStoresTheEntrysMetadata) {
  const std::string access = SignIn().first;
  const auto answer = Upload(UploadBody(UploadEntry("Sea &lt;3", "Travel")),
                             Authorized(access) + "Slug: clip.mp4\r\nGData-Version: 2\r\n");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 201) << answer->body;
  const std::vector<StoredVideo> videos = Sandbox().Store().Videos("youtube");
  ASSERT_EQ(videos.size(), 1u);
  const StoredVideo& video = videos[0];
  EXPECT_NE(
      answer->body.find("<id>http://gdata.youtube.com/feeds/api/videos/" + video.id + "</id>"),
      std::string::npos)
      << answer->body;
  // The entry's "&lt;" is stored as a plain "<", and the watch page escapes it again for its
  // title. The store therefore holds plain text, and each output does its own escaping.
  EXPECT_EQ(video.title, "Sea <3");
  EXPECT_EQ(video.description, "About & more");
  EXPECT_EQ(video.fileName, "clip.mp4");
  EXPECT_EQ(video.size, 11u);
  // The whole map is compared, so an additional key would fail as well. An empty yt:private
  // element in the entry is enough for "true", and the entry says nothing about being unlisted,
  // which gives "false".
  const std::map<std::string, std::string> metadata = {
      {"category", "Travel"}, {"keywords", "a, b"}, {"private", "true"}, {"unlisted", "false"}};
  EXPECT_EQ(video.metadata, metadata);
  const auto page = Http(Get("www.youtube.com", "/watch?v=" + video.id));
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(Title(*page), "Sea &lt;3 - YouTube");
  EXPECT_EQ(Http(Get("www.youtube.com", "/watch?v=nosuchvideo"))->status, 404);
  // The same plain port serves the dashboard when the Host header is 127.0.0.1. The metadata is
  // expected in alphabetical key order, which is the order a std::map iterates in.
  const auto dashboard = Http(Get("127.0.0.1", "/"));
  EXPECT_NE(dashboard->body.find("category=Travel; keywords=a, b; private=true; unlisted=false"),
            std::string::npos);
}

TEST_F(YouTubeSandboxTest, TheDocumentedMultipartRelatedFormIsAcceptedToo) {
  const std::string access = SignIn().first;
  const std::string headers = Authorized(access) + "Slug: beach.mov\r\n";
  // Keeps the token and Slug fixed and varies only the content type and body, so the refusals
  // below concern the multipart form alone.
  auto upload = [&](const std::string& type, const std::string& body) {
    return Https(
        "uploads.gdata.youtube.com",
        Post("uploads.gdata.youtube.com", "/feeds/api/users/default/uploads", type, body, headers));
  };
  // These parts have no Content-Disposition and therefore no names. They are told apart by order,
  // entry first, and the stored file name has to come from the Slug header. "MOOV" gives the
  // expected size of 4.
  const std::string body =
      "--f93dcbA3\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n" +
      UploadEntry("Beach", "Sports") +
      "\r\n--f93dcbA3\r\nContent-Type: video/quicktime\r\n"
      "Content-Transfer-Encoding: binary\r\n\r\nMOOV\r\n--f93dcbA3--\r\n";
  const auto answer = upload("multipart/related; boundary=\"f93dcbA3\"", body);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 201) << answer->body;
  const std::vector<StoredVideo> videos = Sandbox().Store().Videos("youtube");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].title, "Beach");
  EXPECT_EQ(videos[0].fileName, "beach.mov");
  EXPECT_EQ(videos[0].contentType, "video/quicktime");
  EXPECT_EQ(videos[0].size, 4u);

  const struct {
    const char* name;
    std::string type;
    std::string body;
  } refused[] = {
      {"no boundary", "multipart/related", body},
      {"other boundary", "multipart/related; boundary=zzz", body},
      {"no close delimiter", "multipart/related; boundary=f93dcbA3",
       body.substr(0, body.size() - 4)},
      {"video first", "multipart/related; boundary=f93dcbA3",
       "--f93dcbA3\r\nContent-Type: video/quicktime\r\n\r\nMOOV\r\n--f93dcbA3\r\nContent-Type: "
       "application/atom+xml\r\n\r\n" +
           UploadEntry("Beach", "Sports") + "\r\n--f93dcbA3--\r\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    ExpectGDataError(upload(c.type, c.body), 400, "ParseException");
  }
}

TEST_F(YouTubeSandboxTest, TheMultipartRelatedFormCarriesAVideoTooLargeForMemory) {
  const std::string access = SignIn().first;
  const std::string video =
      onlineupload::testing::RandomContent(onlineupload::testing::kBeyondMemoryUploadSize, 4);
  const std::string body =
      "--f93dcbA3\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n" +
      UploadEntry("Beach", "Sports") + "\r\n--f93dcbA3\r\nContent-Type: video/quicktime\r\n\r\n" +
      video + "\r\n--f93dcbA3--\r\n";
  const auto answer = Https("uploads.gdata.youtube.com",
                            Post("uploads.gdata.youtube.com", "/feeds/api/users/default/uploads",
                                 "multipart/related; boundary=f93dcbA3", body,
                                 Authorized(access) + "Slug: beach.mov\r\n"));
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 201) << answer->body;
  const std::vector<StoredVideo> videos = Sandbox().Store().Videos("youtube");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].contentType, "video/quicktime");
  EXPECT_EQ(videos[0].size, video.size());
  // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both contents on failure,
  // which is useless at this size. The size check above already separates a truncated video from a
  // corrupted one.
  EXPECT_TRUE(onlineupload::testing::FileContent(videos[0].filePath) == video);
}

TEST_F(YouTubeSandboxTest, TheDirectUploadRefusesWhatYouTubeRefuses) {
  const std::string access = SignIn().first;
  const std::string good = UploadBody(UploadEntry("t", "Travel"));
  const std::string slug = "Slug: clip.mp4\r\n";
  // Each case departs from the accepted upload in one respect. A missing token gives 401, a
  // missing or wrong developer key 403, and faults in the Slug, the form or the entry 400.
  // "Movies" is a real category but marked deprecated in the category document, so it is refused
  // as a value rather than as malformed XML.
  const struct {
    const char* name;
    std::string body;
    std::string headers;
    int status;
    std::string code;
  } cases[] = {
      {"no token", good, "X-GData-Key: key=" + kKey + "\r\n" + slug, 401, "InvalidToken"},
      {"no developer key", good, "Authorization: Bearer " + access + "\r\n" + slug, 403,
       "MissingDeveloperKey"},
      {"wrong developer key", good,
       "Authorization: Bearer " + access + "\r\nX-GData-Key: key=AI39siX\r\n" + slug, 403,
       "InvalidDeveloperKey"},
      {"no Slug", good, Authorized(access), 400, "required"},
      {"Atom part misnamed", UploadBody(UploadEntry("t", "Travel"), "entry"),
       Authorized(access) + slug, 400, "ParseException"},
      {"video part not named as the Slug", UploadBody(UploadEntry("t", "Travel"), "xml", "file"),
       Authorized(access) + slug, 400, "ParseException"},
      {"not XML", UploadBody("<entry><unclosed>"), Authorized(access) + slug, 400,
       "ParseException"},
      {"two roots", UploadBody(UploadEntry("t", "Travel") + "<entry/>"), Authorized(access) + slug,
       400, "ParseException"},
      {"no title", UploadBody(UploadEntry("", "Travel")), Authorized(access) + slug, 400,
       "required"},
      {"category not assignable", UploadBody(UploadEntry("t", "Movies")), Authorized(access) + slug,
       400, "invalid_value"},
      {"other scheme", UploadBody(UploadEntry("t", "Travel", "http://example/")),
       Authorized(access) + slug, 400, "invalid_value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGDataError(Upload(c.body, c.headers), c.status, c.code);
  }
  // Every refusal above must leave the store untouched. Checking once after the loop covers all
  // cases, because a video stored by any of them would still be there.
  EXPECT_TRUE(Sandbox().Store().Videos("youtube").empty());
  ExpectGDataError(
      Http(Post("uploads.gdata.youtube.com", "/feeds/api/users/default/uploads",
                "multipart/form-data; boundary=" + kBoundary, good, Authorized(access) + slug)),
      403, "HttpsRequiredException");
}

TEST_F(YouTubeSandboxTest, PlaylistsAreCreatedListedAndFilled) {
  const std::string access = SignIn().first;
  const std::string other = SignIn("Verified Channel").first;
  // Unlike UploadEntry, this entry uses Atom as the default namespace, double quotes and line
  // breaks inside a tag, so the server has to accept both styles of XML.
  const std::string entry =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<entry xmlns=\"http://www.w3.org/2005/Atom\"\n"
      "xmlns:yt=\"http://gdata.youtube.com/schemas/2007\">\n<title type=\"text\">A &amp; "
      "B</title>\n"
      "<summary>s</summary>\n</entry>\n";
  auto create = [&](const std::string& token) {
    return Https("gdata.youtube.com",
                 Post("gdata.youtube.com", "/feeds/api/users/default/playlists",
                      "application/atom+xml", entry, Authorized(token) + "GData-Version: 2\r\n"));
  };
  const auto created = create(access);
  ASSERT_EQ(created->status, 201) << created->body;
  // The 15 is the length of the opening tag, and the id is taken as 16 characters. The feed check
  // below puts the closing tag right after it, so an id of another length would be noticed there.
  const size_t start = created->body.find("<yt:playlistId>") + 15;
  const std::string id = created->body.substr(start, 16);
  ExpectGDataError(create(access), 400, "duplicate");
  // Titles must be unique per user, not overall: the same entry is refused for the first account
  // and accepted for the second.
  EXPECT_EQ(create(other)->status, 201) << "another user may use the title";

  // The feed is read by user name over plain HTTP and without a token. It is read before a video
  // is added, hence the count of 0.
  const auto feed = Http(Get("gdata.youtube.com", "/feeds/api/users/demouser/playlists?v=2"));
  ASSERT_EQ(feed->status, 200);
  EXPECT_NE(
      feed->body.find("<title>A &amp; B</title><summary>s</summary><yt:countHint>0</yt:countHint>"
                      "<yt:playlistId>" +
                      id + "</yt:playlistId>"),
      std::string::npos)
      << feed->body;

  // The video is put straight into the store, which skips the upload and gives it an id known in
  // advance for the calls below.
  Sandbox().Store().AddVideo(StoredVideo{"youtube",
                                         "vid00000001",
                                         "UCx7Jm2QdV4pL9sKe3RtWb8A",
                                         "clip",
                                         "",
                                         "clip.mp4",
                                         "",
                                         "",
                                         0,
                                         0,
                                         {}},
                             "x");
  auto add = [&](const std::string& token, const std::string& playlist, const std::string& video) {
    return Https(
        "gdata.youtube.com",
        Post("gdata.youtube.com", "/feeds/api/playlists/" + playlist, "application/atom+xml",
             "<entry xmlns='http://www.w3.org/2005/Atom'><id>" + video + "</id></entry>",
             Authorized(token)));
  };
  // The first call succeeds, and each later one changes a single argument, so every status has one
  // cause: unknown video 400, another user's playlist 403, unknown playlist 404, bad token 401.
  // The unknown playlist id has the same 16 characters in length as a real one.
  EXPECT_EQ(add(access, id, "vid00000001")->status, 201);
  ExpectGDataError(add(access, id, "nosuchvideo"), 400, "invalid_value");
  ExpectGDataError(add(other, id, "vid00000001"), 403, "ServiceForbiddenException");
  ExpectGDataError(add(access, "0000000000000000", "vid00000001"), 404,
                   "ResourceNotFoundException");
  ExpectGDataError(add("ya29.bad", id, "vid00000001"), 401, "InvalidToken");
  const auto members = Http(Get("gdata.youtube.com", "/feeds/api/playlists/" + id));
  EXPECT_NE(members->body.find("<yt:videoid>vid00000001</yt:videoid>"), std::string::npos);
}

}  // namespace
}  // namespace onlineupload::sandbox
