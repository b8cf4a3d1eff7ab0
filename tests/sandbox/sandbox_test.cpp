// sandbox_test.cpp - the sandbox framework: listeners and certificate for every emulated host,
// routing, consent pages, faults per endpoint, the dashboard, and a store that holds up under
// concurrent requests. Driven by a raw client and a small service defined here.
#include "sandbox/expected_hosts.h"
#include "sandbox/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "raw_client.h"
#include "sandbox/consent_page.h"
#include "sandbox/multipart.h"
#include "sandbox/responses.h"
#include "sandbox/temporary_directory.h"
#include "sandbox/web_text.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using testing::RawClient;
using testing::RawResponse;

using ::onlineupload::testing::kEmulatedHosts;

// The raw client takes a port and this name separately, so the name never has to resolve. It goes
// into the TLS handshake and, on its own, into the Host header.
const std::string kProbeHost = "videos.probe.test";

// A minimal service: a consent dialog, a code for token exchange, and a multipart upload.
class ProbeService : public EmulatedService {
 public:
  // This is the key the tests look things up by: RequestsTo("probe"), Videos("probe"), and the
  // service field of accounts, grants and videos must all spell it the same way.
  std::string Name() const override { return "probe"; }
  std::vector<std::string> Hosts() const override { return {kProbeHost}; }
  // Order matters here: a consent that names no account falls to the first one, so id 7 is the
  // default and id 8 has to be asked for.
  std::vector<Account> DemoAccounts() const override {
    return {{"probe", "7", "Probe User", 1000, 60, {}},
            {"probe", "8", "Second User", 1000, 60, {}}};
  }

  // Returning nullopt means the probe doesn't claim the path, and the client then sees a 404. The
  // client id is checked before the consent page is built, so a bad one gets a 400 and no account
  // list.
  std::optional<Response> Handle(const Request& request, ServiceContext& context) override {
    if (request.path == "/dialog") {
      if (!ValidDialog(request)) return HtmlResponse(400, "bad client");
      return HtmlResponse(200, ConsentPage("Probe", "test app", "upload",
                                           context.store.Accounts("probe"), request));
    }
    // The method is part of the match, so a GET of /upload falls through to nullopt.
    if (request.path == "/upload" && request.method == "POST") return Upload(request, context);
    return std::nullopt;
  }

  // Turns the user's decision into the address the browser is sent to. The dialog is validated
  // first, so a bad client id yields nullopt even for a denial. Callers see nullopt as a 400 on
  // the consent link, or as an empty string from Sandbox::FollowConsent.
  std::optional<std::string> FollowConsent(const Request& dialog, bool allow,
                                           const std::string& account,
                                           ServiceContext& context) override {
    if (!ValidDialog(dialog)) return std::nullopt;
    if (!allow) return "https://" + kProbeHost + "/done?error=denied";
    // The account may be an id or a display name: "Second User" and "8" both lead to id 8. A name
    // that matches nothing stops the flow instead of falling back to the first account.
    const auto who = account.empty() ? context.store.FirstAccount("probe")
                                     : context.store.FindAccount("probe", account);
    if (!who) return std::nullopt;
    Grant code;
    code.service = "probe";
    code.kind = "code";
    // The grant holds the resolved id, not the text the caller passed, which may have been a name.
    code.accountId = who->id;
    return "https://" + kProbeHost +
           "/done?code=" + context.store.Issue(code, std::chrono::seconds(600)).value;
  }

  // The dashboard links each video to this address, which is why its test looks for the same text.
  std::string WatchUrl(const StoredVideo& video) const override {
    return "http://" + kProbeHost + "/v/" + video.id;
  }

 private:
  // Parse can fail and Find can return null, so the order of the three conditions guards both
  // dereferences. An absent client_id counts as a bad one.
  static bool ValidDialog(const Request& request) {
    const auto query = FormFields::Parse(request.query);
    return query && query->Find("client_id") != nullptr && *query->Find("client_id") == "good";
  }

  // Parses the form, stores the file part with its title, and answers with the new id. A form that
  // is malformed or lacks a "file" part gets a 400 before anything reaches the store.
  static Response Upload(const Request& request, ServiceContext& context) {
    const MultipartForm form = ParseMultipart(request);
    if (!form.Ok() || form.Find("file") == nullptr)
      return JsonResponse(400, "{\"error\":" + JsonString(form.error) + "}");
    StoredVideo video;
    video.service = "probe";
    // The dashboard test cuts exactly 12 characters out of the answer, so this length and that one
    // must change together.
    video.id = context.store.NewNumericId(12);
    // The title is optional and stays empty when the part is absent; the file part was already
    // required above.
    if (const MultipartPart* title = form.Find("title")) video.title = std::string(title->content);
    video.fileName = form.Find("file")->filename.value_or("");
    const auto stored = context.store.AddVideo(video, *form.Find("file"));
    return stored ? JsonResponse(200, "{\"id\":\"" + stored->id + "\"}") : JsonResponse(500, "{}");
  }
};

// Builds the whole request as raw bytes. The content is joined as a std::string, so NUL bytes
// survive, and Content-Length is taken from the finished body, so it stays right for any title or
// content.
std::string UploadRequest(const std::string& title, const std::string& content) {
  const std::string boundary = "---------------------------00AA11BB22CC";
  const std::string body =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" + title +
      "\r\n--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"/tmp/v.mp4\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      content + "\r\n--" + boundary + "--\r\n";
  return "POST /upload HTTP/1.1\r\nHost: " + kProbeHost +
         "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The host goes into the Host header alone. The connection is chosen elsewhere, which lets a test
// connect under one name and ask for another.
std::string Get(const std::string& host, const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

class SandboxFrameworkTest : public ::testing::Test {
 protected:
  // The callback registers the probe on the session's sandbox. Without it no service would answer
  // for kProbeHost. A fatal failure here makes GoogleTest skip the test body, so tests may assume
  // a running sandbox.
  void SetUp() override {
    session = std::make_unique<onlineupload::testing::SandboxSession>(
        Sandbox::Options{},
        [](Sandbox& sandbox) { sandbox.AddService(std::make_unique<ProbeService>()); });
    ASSERT_TRUE(session->Started());
  }
  Sandbox& sandbox() { return session->Sandbox(); }
  // The host argument is the name used for TLS; the request text carries its own Host header and
  // the two need not agree.
  std::optional<RawResponse> Https(const std::string& host, const std::string& request) {
    return testing::ExchangeOnceTls(sandbox().HttpsPort(), sandbox().CaBundlePath(), host, request);
  }
  std::optional<RawResponse> Http(const std::string& request) {
    return testing::ExchangeOnce(sandbox().HttpPort(), request);
  }

  // GoogleTest builds a new fixture for each test, so requests, faults and videos from one test
  // don't show up in the next.
  std::unique_ptr<onlineupload::testing::SandboxSession> session;
};

TEST_F(SandboxFrameworkTest, EveryEmulatedHostAnswersOverVerifiedHttpsAndHttp) {
  std::vector<std::string> hosts = kEmulatedHosts;
  hosts.push_back(kProbeHost);
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    // Receives the certificate check's result, so a failed connection can report the reason in
    // words.
    long verify = -1;
    const auto client =
        RawClient::ConnectTls(sandbox().HttpsPort(), sandbox().CaBundlePath(), host, &verify);
    ASSERT_TRUE(client) << X509_verify_cert_error_string(verify);
    ASSERT_TRUE(client->Send(Get(host, "/no/such/path")));
    const auto secure = client->ReadResponse();
    ASSERT_TRUE(secure);
    // A 404 is the wanted answer: it shows the handshake and the HTTP exchange worked for this
    // host, while the path belongs to no service.
    EXPECT_EQ(secure->status, 404);
    const auto plain = Http(Get(host, "/no/such/path"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 404);
  }
  // Requests that end in 404 are recorded too. Each host was asked once over TLS and once in plain
  // HTTP, hence twice the number of hosts.
  EXPECT_EQ(sandbox().Requests().size(), 2 * hosts.size());
}

TEST_F(SandboxFrameworkTest, EnvironmentPointsThisProcessAtTheSandbox) {
  const std::string connectTo = getenv("ONLINEUPLOAD_CONNECT_TO");
  EXPECT_EQ(connectTo, sandbox().ConnectToSetting());
  EXPECT_EQ(std::string(getenv("ONLINEUPLOAD_CA_BUNDLE")), sandbox().CaBundlePath());
  EXPECT_TRUE(std::filesystem::exists(sandbox().CaBundlePath()));
  for (const std::string& host : kEmulatedHosts) {
    // An entry reads host, port, target address, target port. Ports 443 and 80 of a host lead to
    // two different local listeners, so each host needs two entries.
    const std::string https = host + ":443:127.0.0.1:" + std::to_string(sandbox().HttpsPort());
    const std::string http = host + ":80:127.0.0.1:" + std::to_string(sandbox().HttpPort());
    // Commas around both strings force a match on a whole entry, including the first and last.
    // Without them a target port of 4433 would also be found inside 44330, and a host name inside
    // a longer one.
    EXPECT_NE(("," + connectTo + ",").find("," + https + ","), std::string::npos) << https;
    EXPECT_NE(("," + connectTo + ",").find("," + http + ","), std::string::npos) << http;
  }
}

// Doesn't use the fixture, because the session has to end in the middle of the test. One variable
// starts out set and the other unset, since restoring them takes different steps.
TEST(SandboxSessionTest, RestoresTheEnvironmentWhenStopped) {
  setenv("ONLINEUPLOAD_CONNECT_TO", "before", 1);
  unsetenv("ONLINEUPLOAD_CA_BUNDLE");
  {
    // The session's destructor runs at the closing brace, and that is what puts the environment
    // back.
    onlineupload::testing::SandboxSession session;
    ASSERT_TRUE(session.Started());
    EXPECT_NE(std::string(getenv("ONLINEUPLOAD_CONNECT_TO")), "before");
  }
  EXPECT_EQ(std::string(getenv("ONLINEUPLOAD_CONNECT_TO")), "before");
  EXPECT_EQ(getenv("ONLINEUPLOAD_CA_BUNDLE"), nullptr);
  // Later tests share this process and would otherwise inherit the value "before".
  unsetenv("ONLINEUPLOAD_CONNECT_TO");
}

TEST_F(SandboxFrameworkTest, RoutesByHostHeader) {
  const auto unknownHost =
      Https("www.facebook.com", Get("www.example.org", "/dialog?client_id=good"));
  const auto unknownPath = Https(kProbeHost, Get(kProbeHost, "/elsewhere"));
  const auto routed = Https(kProbeHost, Get(kProbeHost, "/dialog?client_id=good"));
  const auto dashboard = Http(Get("127.0.0.1", "/"));
  ASSERT_TRUE(unknownHost && unknownPath && routed && dashboard);
  EXPECT_EQ(unknownHost->status, 404);
  EXPECT_EQ(unknownPath->status, 404);
  EXPECT_EQ(routed->status, 200);
  EXPECT_EQ(dashboard->status, 200);
  // RequestsTo accepts a service name or a host name. The probe counts its unknown path as well as
  // the dialog, making two; the unowned host is still logged under its own name.
  EXPECT_EQ(sandbox().RequestsTo("probe").size(), 2u);
  EXPECT_EQ(sandbox().RequestsTo("www.example.org").size(), 1u);
}

// The href of the element with that id in an HTML page, unescaped.
std::string LinkById(const std::string& html, const std::string& id) {
  const size_t element = html.find("id=\"" + id + "\"");
  if (element == std::string::npos) return "";
  // Takes the first href after the id, so the page must write the id before the href. The 6 skips
  // the characters of href=" itself.
  const size_t start = html.find("href=\"", element) + 6;
  std::string href = html.substr(start, html.find('"', start) - start);
  // The page escapes ampersands in attributes, so a=1&amp;b=2 has to become a=1&b=2 before it can
  // serve as a request target.
  for (size_t at; (at = href.find("&amp;")) != std::string::npos;) href.replace(at, 5, "&");
  return href;
}

TEST_F(SandboxFrameworkTest, ConsentPageLinksLeadToTheServiceDecision) {
  const auto page = Https(kProbeHost, Get(kProbeHost, "/dialog?client_id=good&state=x%20y"));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Probe User"), std::string::npos);
  EXPECT_NE(page->body.find("Second User"), std::string::npos);

  // Picks the second account on purpose: the first is also the default, so getting it would not
  // show that the link carries the choice.
  const auto allowed = Https(kProbeHost, Get(kProbeHost, LinkById(page->body, "allow-8")));
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 302);
  const std::string location = *allowed->Header("Location");
  ASSERT_TRUE(location.starts_with("https://" + kProbeHost + "/done?code=")) << location;
  Grant code;
  // The first equals sign in the address is the one after "code", so the rest is the code's value.
  // Check reads the grant without using it up.
  EXPECT_EQ(
      sandbox().Store().Check("probe", "code", location.substr(location.find('=') + 1), &code),
      GrantState::kValid);
  EXPECT_EQ(code.accountId, "8");

  const auto denied = Https(kProbeHost, Get(kProbeHost, LinkById(page->body, "deny")));
  ASSERT_TRUE(denied);
  EXPECT_EQ(*denied->Header("Location"), "https://" + kProbeHost + "/done?error=denied");

  // A hand-written link whose dialog decodes to /dialog?client_id=bad. The service validates the
  // dialog again on the decision, so the answer is a 400 and not a redirect.
  const auto forged = Https(
      kProbeHost, Get(kProbeHost, "/_sandbox/consent?dialog=%2Fdialog%3Fclient_id%3Dbad&allow=1"));
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 400);
}

// Reaches the same service decision without fetching the page. With no account given the first one
// is used, so the code belongs to id 7. A bad client, an unknown host and an unknown account each
// give an empty string.
TEST_F(SandboxFrameworkTest, FollowConsentDoesWhatClickingDoes) {
  const std::string allowed =
      sandbox().FollowConsent("https://" + kProbeHost + "/dialog?client_id=good", true);
  ASSERT_TRUE(allowed.starts_with("https://" + kProbeHost + "/done?code=")) << allowed;
  Grant code;
  sandbox().Store().Check("probe", "code", allowed.substr(allowed.find('=') + 1), &code);
  EXPECT_EQ(code.accountId, "7");
  EXPECT_TRUE(
      sandbox()
          .FollowConsent("https://" + kProbeHost + "/dialog?client_id=good", true, "Second User")
          .starts_with("https://" + kProbeHost + "/done?code="));
  EXPECT_EQ(sandbox().FollowConsent("https://" + kProbeHost + "/dialog?client_id=good", false),
            "https://" + kProbeHost + "/done?error=denied");
  EXPECT_EQ(sandbox().FollowConsent("https://" + kProbeHost + "/dialog?client_id=bad", true), "");
  EXPECT_EQ(sandbox().FollowConsent("https://unknown.example/dialog?client_id=good", true), "");
  EXPECT_EQ(
      sandbox().FollowConsent("https://" + kProbeHost + "/dialog?client_id=good", true, "nobody"),
      "");
}

// A fault is tied to one host and path and is used up by one matching request. Each step therefore
// injects its own fault just before the upload it should hit.
TEST_F(SandboxFrameworkTest, InjectedFaultsHitOnlyTheirEndpoint) {
  const std::string upload = UploadRequest("t", "0123456789");
  Fault status;
  status.kind = Fault::Kind::kStatus;
  status.status = 502;
  status.body = "bad gateway";
  sandbox().InjectFault(kProbeHost, "/upload", status);
  // These two come first to show that another path on the same host, or the same path on another
  // host, neither suffers the fault nor uses it up.
  const auto elsewhere = Https(kProbeHost, Get(kProbeHost, "/dialog?client_id=good"));
  const auto otherHost = Http(Get("127.0.0.1", "/upload"));
  const auto faulted = Https(kProbeHost, upload);
  const auto after = Https(kProbeHost, upload);
  ASSERT_TRUE(elsewhere && otherHost && faulted && after);
  EXPECT_EQ(elsewhere->status, 200);
  EXPECT_EQ(otherHost->status, 404);
  EXPECT_EQ(faulted->status, 502);
  EXPECT_EQ(faulted->body, "bad gateway");
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(sandbox().Store().Videos("probe").size(), 1u);  // the faulted upload stored nothing

  Fault garbage;
  garbage.kind = Fault::Kind::kGarbageBody;
  garbage.body = "}{not json";
  sandbox().InjectFault(kProbeHost, "/upload", garbage);
  EXPECT_EQ(Http(upload)->body, "}{not json");  // plain HTTP is covered by the same table

  Fault truncated;
  truncated.kind = Fault::Kind::kTruncatedBody;
  // The answer starts with {"id":, so three bytes leave {"i. The client gets fewer bytes than were
  // announced and marks the response incomplete.
  truncated.bytes = 3;
  sandbox().InjectFault(kProbeHost, "/upload", truncated);
  const auto cut = Https(kProbeHost, upload);
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->complete);
  EXPECT_EQ(cut->body, "{\"i");

  Fault delay;
  delay.kind = Fault::Kind::kDelay;
  delay.milliseconds = 100;
  sandbox().InjectFault(kProbeHost, "/upload", delay);
  EXPECT_EQ(Https(kProbeHost, upload)->status, 200);

  Fault drop;
  drop.kind = Fault::Kind::kDropAfterBytes;
  // The request line and Host header take 23 + 25 = 48 bytes, so the endpoint is already known
  // within the first 50, while the upload as a whole is longer.
  drop.bytes = 50;
  sandbox().InjectFault(kProbeHost, "/upload", drop);
  const auto dropped =
      RawClient::ConnectTls(sandbox().HttpsPort(), sandbox().CaBundlePath(), kProbeHost);
  ASSERT_TRUE(dropped);
  dropped->Send(upload);
  EXPECT_EQ(dropped->ReadUntilClosed(3000), "");

  Fault stall;
  stall.kind = Fault::Kind::kStall;
  sandbox().InjectFault(kProbeHost, "/upload", stall);
  // WaitForRequests counts recorded requests, and the earlier uploads would satisfy it at once.
  sandbox().ClearRequests();
  const auto stalled =
      RawClient::ConnectTls(sandbox().HttpsPort(), sandbox().CaBundlePath(), kProbeHost);
  ASSERT_TRUE(stalled);
  stalled->Send(upload);
  // Waiting for the record first proves the request arrived, so the silence that follows is the
  // stall and not a slow send.
  ASSERT_TRUE(sandbox().WaitForRequests(1, 3000));
  EXPECT_FALSE(stalled->ReadResponse(200));
  // The handler ran for the normal, garbage, truncated and delayed answers only.
  EXPECT_EQ(sandbox().Store().Videos("probe").size(), 4u);
}

TEST_F(SandboxFrameworkTest, DashboardListsPublishedVideosAndServesTheirFiles) {
  // The title mixes UTF-8 with markup to test escaping. The content starts with a NUL byte, so its
  // length of 4 is given explicitly; a plain C string would be empty.
  const auto stored =
      Https(kProbeHost, UploadRequest("Caf\xC3\xA9 <b>", std::string("\x00\x01zz", 4)));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->status, 200);
  // The answer opens with {"id":" which is 7 characters, followed by the 12-digit id.
  const std::string id = stored->body.substr(7, 12);
  const auto list = Http(Get("sandbox.localhost", "/"));
  ASSERT_TRUE(list);
  EXPECT_NE(list->body.find("Caf\xC3\xA9 &lt;b&gt;"), std::string::npos);
  EXPECT_NE(list->body.find(id), std::string::npos);
  EXPECT_NE(list->body.find("http://" + kProbeHost + "/v/" + id), std::string::npos);
  EXPECT_NE(list->body.find("Probe User"), std::string::npos);
  const auto json = Http(Get("127.0.0.1", "/videos.json"));
  EXPECT_NE(json->body.find("\"size\":4"), std::string::npos);
  const auto file = Http(Get("127.0.0.1", "/videos/probe/" + id + "/file"));
  // Compares all four bytes, including the leading NUL.
  EXPECT_EQ(file->body, std::string("\x00\x01zz", 4));
  EXPECT_EQ(Http(Get("127.0.0.1", "/videos/probe/999"))->status, 404);
}

TEST_F(SandboxFrameworkTest, StoreHoldsUpUnderConcurrentUploads) {
  constexpr int kThreads = 8;
  constexpr int kRequests = 50;
  // Worker threads only count successes; the assertions run on the main thread after the joins.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing it. The rest is
    // captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      const auto client =
          RawClient::Connect(sandbox().HttpPort());  // keep-alive: one connection per thread
      for (int i = 0; i < kRequests && client; ++i) {
        const std::string content = "thread " + std::to_string(t) + " upload " + std::to_string(i);
        // Titles such as "t3-17" are unique to one request, so a lost or mixed-up upload shows as
        // a missing title.
        if (!client->Send(
                UploadRequest("t" + std::to_string(t) + "-" + std::to_string(i), content)))
          return;
        const auto response = client->ReadResponse();
        if (response && response->status == 200) ++ok;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok.load(), kThreads * kRequests);
  const auto videos = sandbox().Store().Videos("probe");
  ASSERT_EQ(videos.size(), static_cast<size_t>(kThreads * kRequests));
  std::set<std::string> ids, titles;
  for (const StoredVideo& video : videos) {
    ids.insert(video.id);
    titles.insert(video.title);
    // Contents differ in length, from 17 characters for "thread 0 upload 5" to 18 for "thread 0
    // upload 15", so a file written with another upload's data can show up here.
    EXPECT_EQ(std::filesystem::file_size(video.filePath), video.size);
  }
  EXPECT_EQ(ids.size(), videos.size());
  EXPECT_EQ(titles.size(), videos.size());
  EXPECT_EQ(sandbox().Requests().size(), static_cast<size_t>(kThreads * kRequests));
}

TEST(SandboxDataDirectory, TemporaryDataGoesAwayAGivenDirectoryStays) {
  std::string temporary;
  {
    // With no data directory in the options the sandbox uses a temporary one, which goes away with
    // the sandbox at the end of this block.
    Sandbox sandbox;
    ASSERT_TRUE(sandbox.Start());
    temporary = sandbox.DataDirectory();
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
  }
  EXPECT_FALSE(std::filesystem::exists(temporary));

  // Declared outside the block so that the directory outlives the first sandbox and is still there
  // for the second.
  TemporaryDirectory kept;
  Sandbox::Options options;
  options.dataDirectory = kept.Path() + "/data";
  {
    Sandbox sandbox(options);
    ASSERT_TRUE(sandbox.Start());
    StoredVideo video;
    video.service = "probe";
    video.id = "1";
    ASSERT_TRUE(sandbox.Store().AddVideo(video, "abc"));
  }
  // Never started: the store reads its directory on construction, so the video from the first
  // sandbox is visible without any listener.
  Sandbox again(options);
  EXPECT_EQ(again.Store().Videos().size(), 1u);
}

TEST(SandboxPorts, ListensOnGivenPorts) {
  Sandbox first;
  ASSERT_TRUE(first.Start());
  Sandbox::Options options;
  options.httpPort = first.HttpPort();
  // A requested port that is taken makes Start fail; the sandbox doesn't quietly move to another
  // one.
  Sandbox clash(options);
  EXPECT_FALSE(clash.Start());
  // The port must be released before the next sandbox can bind it.
  first.Stop();
  Sandbox reuse(options);
  ASSERT_TRUE(reuse.Start());
  EXPECT_EQ(reuse.HttpPort(), options.httpPort);
}

}  // namespace
}  // namespace onlineupload::sandbox
