// vimeo_sandbox_test.cpp - the emulated Vimeo with a raw client: its RFC 5849 signature against
// the RFC's own examples, the requests it refuses (an altered parameter, a reused nonce, a stale
// timestamp, unknown consumers and tokens), what it accepts from standard OAuth clients, the
// token endpoints and consent, the upload host and the REST API's error forms.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "onlineupload/credentials.h"
#include "onlineupload/onlineupload.h"
#include "raw_client.h"
#include "sandbox/sandbox.h"
#include "sandbox/services/vimeo/rfc5849_signature.h"
#include "sandbox/web_text.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using namespace std::chrono_literals;
using testing::RawResponse;
using vimeo::OAuthParameter;

const std::string kConsumerKey = ONLINEUPLOAD_VIMEO_CONSUMER_KEY;
const std::string kConsumerSecret = ONLINEUPLOAD_VIMEO_CONSUMER_SECRET;
const std::string kDemoUserId = "7361942";

Request MakeRequest(const std::string& method, const std::string& host, const std::string& target,
                    std::vector<HeaderField> headers, const std::string& body = "") {
  Request request;
  request.method = method;
  request.target = target;
  const size_t question = target.find('?');
  request.path = target.substr(0, question);
  request.query = question == std::string::npos ? "" : target.substr(question + 1);
  request.headers = {{"Host", host}};
  for (HeaderField& field : headers) request.headers.push_back(std::move(field));
  request.body = body;
  return request;
}

// The base string example of RFC 5849 section 3.4.1.1: parameters from the query, the header
// (realm left out) and the form body, decoded, sorted by name and value, encoded again.
TEST(VimeoRfc5849Test, TheRfcsBaseStringExample) {
  const Request request =
      MakeRequest("POST", "example.com", "/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
                  {{"Content-Type", "application/x-www-form-urlencoded"},
                   {"Authorization",
                    "OAuth realm=\"Example\", oauth_consumer_key=\"9djdj82h48djs9d2\", "
                    "oauth_token=\"kkk9d7dh3k39sjv7\", oauth_signature_method=\"HMAC-SHA1\", "
                    "oauth_timestamp=\"137131201\", oauth_nonce=\"7d8f3e4a\", "
                    "oauth_signature=\"bYT5CMsGcbgUdFHObYMEfcx6bsw%3D\""}},
                  "c2&a3=2+q");
  const auto parameters = vimeo::CollectParameters(request);
  ASSERT_TRUE(parameters);
  EXPECT_EQ(vimeo::BaseStringUri(request), "http://example.com/request");
  EXPECT_EQ(vimeo::SignatureBaseString(request.method, vimeo::BaseStringUri(request), *parameters),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%"
            "253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_"
            "nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%"
            "26oauth_token%3Dkkk9d7dh3k39sjv7");
}

// RFC 5849 section 1.2: the photo request and its signature; a port other than the default
// stays in the base URI.
TEST(VimeoRfc5849Test, TheRfcsSignatureExample) {
  const Request request = MakeRequest(
      "GET", "photos.example.net", "/photos?file=vacation.jpg&size=original",
      {{"Authorization",
        "OAuth realm=\"Photos\",oauth_consumer_key=\"dpf43f3p2l4k3l03\",oauth_token="
        "\"nnch734d00sl2jdk\",oauth_signature_method=\"HMAC-SHA1\",oauth_timestamp=\"137131202\","
        "oauth_nonce=\"chapoH\",oauth_signature=\"MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D\""}});
  const auto parameters = vimeo::CollectParameters(request);
  ASSERT_TRUE(parameters);
  EXPECT_EQ(vimeo::HmacSha1Signature(
                vimeo::SignatureBaseString("GET", vimeo::BaseStringUri(request), *parameters),
                "kd94hf93k423kf44", "pfkkdhi9sl3r4s00"),
            "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
  Request other = request;
  other.headers[0].value = "Photos.Example.Net:8080";
  other.secure = true;
  EXPECT_EQ(vimeo::BaseStringUri(other), "https://photos.example.net:8080/photos");
  other.headers[0].value = "photos.example.net:443";
  EXPECT_EQ(vimeo::BaseStringUri(other), "https://photos.example.net/photos");
  Request broken = request;
  broken.headers[1].value = "OAuth oauth_nonce=\"unterminated";
  EXPECT_FALSE(vimeo::CollectParameters(broken));
}

// Where a standard OAuth 1.0 client puts the protocol parameters.
enum class Placement { kHeader, kQuery, kFormBody };

struct Credentials {
  std::string token;
  std::string tokenSecret;
};

class VimeoSandboxTest : public onlineupload::testing::SandboxTest {
 protected:
  std::optional<RawResponse> Http(const std::string& request) {
    return testing::ExchangeOnce(Sandbox().HttpPort(), request);
  }
  std::optional<RawResponse> Https(const std::string& request) {
    return testing::ExchangeOnceTls(Sandbox().HttpsPort(), Sandbox().CaBundlePath(), "vimeo.com",
                                    request);
  }
  int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               Sandbox().Store().Now().time_since_epoch())
        .count();
  }

  // An access token with write permission for the demo user, as a sign-in would leave it.
  Credentials AccessToken(const std::string& scope = "write") {
    Grant grant;
    grant.service = "vimeo";
    grant.kind = "access_token";
    grant.accountId = kDemoUserId;
    grant.clientId = kConsumerKey;
    grant.scope = scope;
    grant.extra["secret"] = "secret-" + scope;
    grant = Sandbox().Store().Issue(grant, 0s);
    return {grant.value, grant.extra["secret"]};
  }

  // A request signed the way any RFC 5849 client signs one, here with the sandbox's own signature
  // code; api holds the request's own parameters.
  std::string Signed(const std::string& verb, const std::string& path,
                     std::vector<std::pair<std::string, std::string>> api,
                     const Credentials& credentials, int64_t timestamp, const std::string& nonce,
                     Placement placement = Placement::kHeader,
                     const std::string& consumerKey = kConsumerKey) {
    std::vector<std::pair<std::string, std::string>> oauth = {
        {"oauth_consumer_key", consumerKey},     {"oauth_nonce", nonce},
        {"oauth_signature_method", "HMAC-SHA1"}, {"oauth_timestamp", std::to_string(timestamp)},
        {"oauth_token", credentials.token},      {"oauth_version", "1.0"}};
    std::vector<OAuthParameter> all;
    for (const auto& [name, value] : api) all.push_back({name, value});
    for (const auto& [name, value] : oauth) all.push_back({name, value});
    const std::string signature =
        vimeo::HmacSha1Signature(vimeo::SignatureBaseString(verb, "http://vimeo.com" + path, all),
                                 kConsumerSecret, credentials.tokenSecret);
    oauth.push_back({"oauth_signature", signature});

    auto form = [](const std::vector<std::pair<std::string, std::string>>& fields) {
      std::string text;
      for (const auto& [name, value] : fields)
        text += (text.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
      return text;
    };
    std::string header;
    if (placement == Placement::kHeader) {
      header = "Authorization: OAuth ";
      for (size_t i = 0; i < oauth.size(); ++i)
        header += (i ? ", " : "") + oauth[i].first + "=\"" + PercentEncode(oauth[i].second) + "\"";
      header += "\r\n";
    } else {
      api.insert(api.end(), oauth.begin(), oauth.end());
    }
    const std::string query = placement == Placement::kFormBody ? "" : form(api);
    const std::string body = placement == Placement::kFormBody ? form(api) : "";
    std::string request = verb + " " + path + (query.empty() ? "" : "?" + query) +
                          " HTTP/1.1\r\nHost: vimeo.com\r\n" + header;
    if (verb == "POST")
      request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n";
    return request + "\r\n" + body;
  }

  std::string Quota(const Credentials& credentials, int64_t timestamp, const std::string& nonce,
                    Placement placement = Placement::kHeader) {
    const auto answer = Http(Signed(placement == Placement::kFormBody ? "POST" : "GET",
                                    "/api/rest/v2/", {{"method", "vimeo.videos.upload.getQuota"}},
                                    credentials, timestamp, nonce, placement));
    return answer ? answer->body : "";
  }
};

bool IsOk(const std::string& rsp) { return rsp.find("stat=\"ok\"") != std::string::npos; }
bool FailsWith(const std::string& rsp, int code) {
  return rsp.find("stat=\"fail\"") != std::string::npos &&
         rsp.find("<err code=\"" + std::to_string(code) + "\"") != std::string::npos;
}

TEST_F(VimeoSandboxTest, StandardClientsMaySendTheParametersInHeaderQueryOrBody) {
  const Credentials credentials = AccessToken();
  int n = 0;
  for (Placement placement : {Placement::kHeader, Placement::kQuery, Placement::kFormBody}) {
    const std::string rsp = Quota(credentials, Now(), "nonce" + std::to_string(++n), placement);
    EXPECT_TRUE(IsOk(rsp)) << rsp;
    EXPECT_NE(rsp.find("<user id=\"" + kDemoUserId + "\""), std::string::npos) << rsp;
    EXPECT_NE(rsp.find("free=\"524288000\""), std::string::npos) << rsp;
  }
}

// Each refusal carries the API's documented error code: 301 unknown consumer, 302 unknown or
// expired token, 303 bad signature, 304 reused nonce or stale timestamp, 307 missing parameter.
TEST_F(VimeoSandboxTest, AlteredReplayedStaleOrUnknownRequestsAreRefused) {
  const Credentials credentials = AccessToken();
  const std::string request =
      Signed("GET", "/api/rest/v2/", {{"method", "vimeo.videos.upload.getQuota"}}, credentials,
             Now(), "abc123");
  ASSERT_TRUE(IsOk(Http(request)->body));
  EXPECT_TRUE(FailsWith(Http(request)->body, 304)) << "the same nonce, token and timestamp again";

  std::string altered = request;
  altered.replace(altered.find("getQuota"), 8, "getTicket");
  EXPECT_TRUE(FailsWith(Http(altered)->body, 303)) << "one parameter changed after signing";

  EXPECT_TRUE(FailsWith(Quota(credentials, Now() - 310, "old"), 304));
  EXPECT_TRUE(FailsWith(Quota(credentials, Now() + 310, "future"), 304));
  EXPECT_TRUE(IsOk(Quota(credentials, Now() - 290, "late but inside the window")));

  EXPECT_TRUE(FailsWith(Quota({"unknown-token", credentials.tokenSecret}, Now(), "n1"), 302));
  EXPECT_TRUE(FailsWith(Quota({credentials.token, "wrong secret"}, Now(), "n2"), 303));
  const auto stranger =
      Http(Signed("GET", "/api/rest/v2/", {{"method", "vimeo.videos.upload.getQuota"}}, credentials,
                  Now(), "n3", Placement::kHeader, "0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(FailsWith(stranger->body, 301));
  EXPECT_TRUE(FailsWith(Http("GET /api/rest/v2/?method=vimeo.videos.upload.getQuota HTTP/1.1\r\n"
                             "Host: vimeo.com\r\n\r\n")
                            ->body,
                        307));
}

// The library's own requests are protected the same way: a recorded call sent again is refused.
TEST_F(VimeoSandboxTest, TheUploadersRecordedCallSentAgainIsRefused) {
  onlineupload::testing::RecordingSink sink;
  IOnlineUploader* uploader = CreateVimeoUploader(&sink);
  OU_WCHAR url[320];
  ASSERT_EQ(uploader->GetAuthorizeUrl(url), 1);
  const std::u16string address(reinterpret_cast<const char16_t*>(url));
  const std::string next =
      Sandbox().FollowConsent(std::string(address.begin(), address.end()), true);
  const std::u16string redirect(next.begin(), next.end());
  int32_t signedIn = 0;
  ASSERT_EQ(
      uploader->HandleRedirect(reinterpret_cast<const OU_WCHAR*>(redirect.c_str()), &signedIn), 1);
  double maxBytes = 0, maxSeconds = 0;
  ASSERT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1);
  ReleaseVimeoUploader(uploader);

  const std::vector<Request> calls = Sandbox().RequestsTo("vimeo.com");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(FailsWith(Http(calls[2].raw)->body, 304));
  const auto exchange = Https(calls[1].raw);
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->status, 401);
  EXPECT_EQ(exchange->body.rfind("oauth_problem=", 0), 0u) << exchange->body;
}

TEST_F(VimeoSandboxTest, TokenEndpointsAnswerFormTextAndConsentGivesAVerifierLast) {
  const auto refused = [&](const std::string& request, const std::string& problem) {
    const auto answer = Https(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    EXPECT_EQ(answer->body.rfind("oauth_problem=" + problem, 0), 0u) << answer->body;
  };
  // A request token needs its callback; the consumer must be known.
  std::string noCallback =
      "GET /oauth/request_token HTTP/1.1\r\nHost: vimeo.com\r\n"
      "Authorization: OAuth oauth_consumer_key=\"" +
      kConsumerKey + "\"\r\n\r\n";
  refused(noCallback, "parameter_absent");

  auto requestTokenCall = [&](const std::string& key, const std::string& nonce) {
    std::vector<OAuthParameter> parameters = {{"oauth_callback", "oob"},
                                              {"oauth_consumer_key", key},
                                              {"oauth_nonce", nonce},
                                              {"oauth_signature_method", "HMAC-SHA1"},
                                              {"oauth_timestamp", std::to_string(Now())},
                                              {"oauth_version", "1.0"}};
    const std::string signature = vimeo::HmacSha1Signature(
        vimeo::SignatureBaseString("GET", "https://vimeo.com/oauth/request_token", parameters),
        kConsumerSecret, "");
    std::string header = "Authorization: OAuth realm=\"\"";
    for (const auto& p : parameters)
      header += ", " + p.name + "=\"" + PercentEncode(p.value) + "\"";
    header += ", oauth_signature=\"" + PercentEncode(signature) + "\"";
    return "GET /oauth/request_token HTTP/1.1\r\nHost: vimeo.com\r\n" + header + "\r\n\r\n";
  };
  refused(requestTokenCall("0123456789abcdef0123456789abcdef", "n1"), "consumer_key_unknown");
  const auto issued = Https(requestTokenCall(kConsumerKey, "n2"));
  ASSERT_TRUE(issued);
  ASSERT_EQ(issued->status, 200) << issued->body;
  const auto fields = FormFields::Parse(issued->body);
  ASSERT_TRUE(fields && fields->Find("oauth_token") && fields->Find("oauth_token_secret"));
  EXPECT_EQ(*fields->Find("oauth_callback_confirmed"), "true");
  const std::string token = *fields->Find("oauth_token");

  const std::string dialog =
      "https://vimeo.com/oauth/authorize?oauth_token=" + token + "&permission=write";
  const auto page = Https("GET " + dialog.substr(17) + " HTTP/1.1\r\nHost: vimeo.com\r\n\r\n");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Demo User"), std::string::npos);
  EXPECT_NE(page->body.find("Plus Member"), std::string::npos);
  const auto unknown =
      Https("GET /oauth/authorize?oauth_token=nope HTTP/1.1\r\nHost: vimeo.com\r\n\r\n");
  EXPECT_EQ(unknown->status, 400);

  EXPECT_EQ(Sandbox().FollowConsent(dialog, false), "http://vimeo.com/");
  const std::string allowed = Sandbox().FollowConsent(dialog, true, "Plus Member");
  const std::string prefix =
      "https://vimeo.com/oauth/confirmed?oauth_token=" + token + "&oauth_verifier=";
  ASSERT_EQ(allowed.rfind(prefix, 0), 0u) << allowed;
  EXPECT_EQ(allowed.find('&', prefix.size()), std::string::npos) << "the verifier comes last";
  EXPECT_EQ(Sandbox().FollowConsent("https://vimeo.com/oauth/authorize?oauth_token=nope", true),
            "");
}

TEST_F(VimeoSandboxTest, UploadsNeedTheirTicketAWholeStrictBodyAndTheRightPart) {
  const Credentials credentials = AccessToken();
  int n = 0;
  auto call = [&](std::vector<std::pair<std::string, std::string>> api) {
    return Http(Signed("GET", "/api/rest/v2/", std::move(api), credentials, Now(),
                       "u" + std::to_string(++n)))
        ->body;
  };
  const std::string ticketRsp = call({{"method", "vimeo.videos.upload.getTicket"}});
  ASSERT_TRUE(IsOk(ticketRsp)) << ticketRsp;
  const size_t idStart = ticketRsp.find(" id=\"") + 5;
  const std::string ticket = ticketRsp.substr(idStart, ticketRsp.find('"', idStart) - idStart);
  EXPECT_NE(ticketRsp.find("endpoint=\"http://upload.vimeo.com/upload?ticket_id=" + ticket + "\""),
            std::string::npos);

  EXPECT_TRUE(
      FailsWith(call({{"method", "vimeo.videos.upload.complete"}, {"ticket_id", ticket}}), 709))
      << "nothing has arrived yet";

  const std::string boundary = "b0undary";
  auto body = [&](const std::string& ticketField, const std::string& fileField) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"ticket_id\"\r\n\r\n" +
           ticketField + "\r\n--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"chunk_id\"\r\n\r\n0\r\n--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"" + fileField +
           "\"; filename=\"clip.mp4\"\r\nContent-Type: "
           "application/octet-stream\r\n\r\nVIDEO\r\n--" +
           boundary + "--\r\n";
  };
  auto post = [&](const std::string& target, const std::string& content) {
    return Http("POST " + target +
                " HTTP/1.1\r\nHost: upload.vimeo.com\r\nContent-Type: "
                "multipart/form-data; boundary=" +
                boundary + "\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n" +
                content);
  };
  const std::string target = "/upload?ticket_id=" + ticket;
  EXPECT_EQ(post(target, body(ticket, "file"))->status, 400) << "the part is file_data";
  EXPECT_EQ(post(target, body("another", "file_data"))->status, 400) << "two tickets";
  EXPECT_EQ(post(target, "--" + boundary + "\r\nnot a part\r\n")->status, 400);
  EXPECT_EQ(post("/upload?ticket_id=unknown", body("unknown", "file_data"))->status, 400);
  EXPECT_EQ(Http("GET /elsewhere HTTP/1.1\r\nHost: upload.vimeo.com\r\n\r\n")->status, 404);
  const auto accepted = post(target, body(ticket, "file_data"));
  ASSERT_EQ(accepted->status, 200) << accepted->body;

  // A read-only token may not close it; the owner's write token does, once.
  const Credentials reader = AccessToken("read");
  const auto readOnly = Http(Signed(
      "GET", "/api/rest/v2/", {{"method", "vimeo.videos.upload.complete"}, {"ticket_id", ticket}},
      reader, Now(), "r1"));
  EXPECT_TRUE(FailsWith(readOnly->body, 99));
  const std::string complete = call({{"filename", "clip.mp4"},
                                     {"method", "vimeo.videos.upload.complete"},
                                     {"ticket_id", ticket}});
  ASSERT_TRUE(IsOk(complete)) << complete;
  EXPECT_TRUE(
      FailsWith(call({{"method", "vimeo.videos.upload.complete"}, {"ticket_id", ticket}}), 702));
  const auto videos = Sandbox().Store().Videos("vimeo");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_NE(complete.find("video_id=\"" + videos[0].id + "\""), std::string::npos);
  const std::string& id = videos[0].id;

  EXPECT_TRUE(IsOk(
      call({{"method", "vimeo.videos.setTitle"}, {"title", "A <b> & \"c\""}, {"video_id", id}})));
  EXPECT_TRUE(
      IsOk(call({{"method", "vimeo.videos.addTags"}, {"tags", "one, two,one"}, {"video_id", id}})));
  EXPECT_TRUE(
      IsOk(call({{"method", "vimeo.videos.setPrivacy"}, {"privacy", "nobody"}, {"video_id", id}})));
  EXPECT_TRUE(FailsWith(
      call({{"method", "vimeo.videos.setPrivacy"}, {"privacy", "secret"}, {"video_id", id}}), 308));
  EXPECT_TRUE(
      FailsWith(call({{"method", "vimeo.videos.setTitle"}, {"title", "x"}, {"video_id", "1"}}), 1));
  EXPECT_TRUE(FailsWith(call({{"method", "vimeo.videos.delete"}, {"video_id", id}}), 112));

  const auto json = Http("GET /videos.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_NE(json->body.find("\"title\":\"A <b> & \\\"c\\\"\""), std::string::npos) << json->body;
  EXPECT_NE(json->body.find("\"tags\":\"one,two\""), std::string::npos) << json->body;
  EXPECT_NE(json->body.find("\"privacy\":\"nobody\""), std::string::npos) << json->body;
  const auto watch = Http("GET /" + id + " HTTP/1.1\r\nHost: vimeo.com\r\n\r\n");
  EXPECT_EQ(watch->status, 200);
  EXPECT_NE(watch->body.find("A &lt;b&gt; &amp; &quot;c&quot;"), std::string::npos);
  const auto dashboard = Http("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_NE(dashboard->body.find("http://vimeo.com/" + id), std::string::npos);
}

// format=json gets the same answers in the API's JSON form (attributes as string members), errors
// included; format=xml or none gets rsp XML; any other format is refused.
TEST_F(VimeoSandboxTest, AnswersInJsonWhenAskedWithFormatJson) {
  const Credentials credentials = AccessToken();
  const Credentials unknown{"unknown-token", credentials.tokenSecret};
  struct Case {
    const char* format;  // empty: no format parameter
    bool knownToken;
    std::string contentType;
    std::string body;  // the whole body, or its start for XML
  };
  const Case cases[] = {
      {"json", true, "application/json",
       "{\"generated_in\":\"0.0123\",\"stat\":\"ok\",\"user\":{\"id\":\"" + kDemoUserId +
           "\",\"is_plus\":\"0\",\"upload_space\":{\"free\":\"524288000\",\"max\":"
           "\"524288000\",\"resets\":\"6\",\"used\":\"0\"}}}"},
      {"json", false, "application/json",
       "{\"generated_in\":\"0.0123\",\"stat\":\"fail\",\"err\":{\"code\":\"302\",\"expl\":"
       "\"The oauth_token passed was either not valid or has expired.\",\"msg\":\"Invalid / "
       "expired token\"}}"},
      {"xml", true, "text/xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rsp generated_in="},
      {"", true, "text/xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rsp generated_in="},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "format " << c.format << ", token known " << c.knownToken);
    std::vector<std::pair<std::string, std::string>> api;
    if (*c.format != '\0') api.push_back({"format", c.format});
    api.push_back({"method", "vimeo.videos.upload.getQuota"});
    const auto answer =
        Http(Signed("GET", "/api/rest/v2/", api, c.knownToken ? credentials : unknown, Now(),
                    "f" + std::to_string(++n)));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    ASSERT_NE(answer->Header("Content-Type"), nullptr);
    EXPECT_EQ(answer->Header("Content-Type")->rfind(c.contentType, 0), 0u);
    if (c.contentType == "application/json") {
      EXPECT_EQ(answer->body, c.body);
    } else {
      EXPECT_EQ(answer->body.rfind(c.body, 0), 0u) << answer->body;
      EXPECT_TRUE(IsOk(answer->body)) << answer->body;
    }
  }
  const auto other = Http(Signed("GET", "/api/rest/v2/",
                                 {{"format", "yaml"}, {"method", "vimeo.videos.upload.getQuota"}},
                                 credentials, Now(), "f-other"));
  EXPECT_TRUE(FailsWith(other->body, 111)) << other->body;
}

// getInfo tells a video's title, description, privacy, owner, tags and page to its owner, and to
// anyone when anybody may watch it; another's private video is not found.
TEST_F(VimeoSandboxTest, GetInfoDescribesAStoredVideo) {
  const auto store = [&](const std::string& owner, const std::string& privacy) {
    StoredVideo video;
    video.service = "vimeo";
    video.id = Sandbox().Store().NewNumericId(8);
    video.accountId = owner;
    video.title = "A <b> title";
    video.description = "Words";
    video.metadata["privacy"] = privacy;
    video.metadata["tags"] = "one,two";
    return Sandbox().Store().AddVideo(video, "VIDEO")->id;
  };
  const std::string own = store(kDemoUserId, "nobody");
  const std::string othersPublic = store("9125503", "anybody");
  const std::string othersPrivate = store("9125503", "nobody");
  const Credentials credentials = AccessToken("read");
  int n = 0;
  const auto info = [&](const std::string& id, const std::string& format) {
    return Http(Signed("GET", "/api/rest/v2/",
                       {{"format", format}, {"method", "vimeo.videos.getInfo"}, {"video_id", id}},
                       credentials, Now(), "i" + std::to_string(++n)))
        ->body;
  };
  const std::string xml = info(own, "xml");
  EXPECT_NE(xml.find("<video id=\"" + own +
                     "\" is_transcoding=\"0\" privacy=\"nobody\"><title>A &lt;b&gt; title</title>"
                     "<description>Words</description><upload_date>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<owner display_name=\"Demo User\" id=\"" + kDemoUserId +
                     "\"/><tags><tag>one</tag><tag>two</tag></tags><urls><url type=\"video\">"
                     "http://vimeo.com/" +
                     own + "</url></urls></video>"),
            std::string::npos)
      << xml;
  const std::string json = info(othersPublic, "json");
  EXPECT_EQ(json.rfind("{\"generated_in\":\"0.0123\",\"stat\":\"ok\",\"video\":[{\"id\":\"" +
                           othersPublic +
                           "\",\"is_transcoding\":\"0\",\"privacy\":\"anybody\","
                           "\"title\":\"A <b> title\",\"description\":\"Words\",",
                       0),
            0u)
      << json;
  EXPECT_NE(json.find("\"owner\":{\"display_name\":\"Plus Member\",\"id\":\"9125503\"},\"tags\":"
                      "{\"tag\":[\"one\",\"two\"]},\"urls\":{\"url\":[{\"type\":\"video\","
                      "\"_content\":\"http://vimeo.com/" +
                      othersPublic + "\"}]}}]}"),
            std::string::npos)
      << json;
  EXPECT_TRUE(FailsWith(info(othersPrivate, "xml"), 1));
  EXPECT_TRUE(FailsWith(info("12345", "xml"), 1));
}

TEST_F(VimeoSandboxTest, UnknownApiPathsAnswerInRspXmlAndSitePathsInHtml) {
  const auto api = Http("GET /api/rest/v3/ HTTP/1.1\r\nHost: vimeo.com\r\n\r\n");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 404);
  EXPECT_TRUE(FailsWith(api->body, 112)) << api->body;
  const auto site = Http("GET /no/such/page HTTP/1.1\r\nHost: vimeo.com\r\n\r\n");
  EXPECT_EQ(site->status, 404);
  const auto video = Http("GET /12345 HTTP/1.1\r\nHost: vimeo.com\r\n\r\n");
  EXPECT_EQ(video->status, 404);
  const auto home = Http("GET / HTTP/1.1\r\nHost: vimeo.com\r\n\r\n");
  EXPECT_EQ(home->status, 200);
}

}  // namespace
}  // namespace onlineupload::sandbox
