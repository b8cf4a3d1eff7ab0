// dashboard_test.cpp - the dashboard a host developer reads: a card per video with its account's
// name, player and watch page, the player's byte ranges, and the request inspector's filter.
#include "sandbox/dashboard.h"

#include <gtest/gtest.h>

#include "sandbox/consent_page.h"
#include "sandbox/responses.h"
#include "sandbox/temporary_directory.h"

namespace onlineupload::sandbox {
namespace {

class DashboardTest : public ::testing::Test {
 protected:
  DashboardTest() : store(directory.Path()) {
    Account account;
    account.service = "probe";
    account.id = "7";
    account.name = "Probe User";
    store.AddAccount(account);
    StoredVideo video;
    video.service = "probe";
    video.id = "v1";
    video.accountId = "7";
    video.title = "Holiday <cut>";
    video.fileName = "/home/someone/holiday.mp4";
    video.contentType = "application/octet-stream";
    video.metadata["tags"] = "sea,sun";
    store.AddVideo(video, "0123456789");
    Request upload = BrowserRequest("probe.example", "/upload?access_token=secret123", true);
    inspector.Record(upload, 200, "probe");
    inspector.Record(BrowserRequest("other.example", "/x", false), 404, "other");
  }

  DashboardView View() {
    return DashboardView{
        store,
        [](const StoredVideo& video) { return "http://probe.example/v/" + video.id; },
        {"probe: account \"Probe User\""},
        &inspector,
        [](const StoredVideo& video) {
          return std::optional<Response>(HtmlResponse(200, "<h1>watch " + video.id + "</h1>"));
        },
        {"probe", "other"}};
  }

  Response Get(const std::string& target, const std::string& range = "") {
    Request request = BrowserRequest("127.0.0.1", target, false);
    if (!range.empty()) request.headers.push_back({"Range", range});
    auto response = DashboardResponse(request, View());
    return response ? *response : Response{999, "", {}, ""};
  }

  static std::string Header(const Response& response, const std::string& name) {
    for (const HeaderField& header : response.headers) {
      if (header.name == name) return header.value;
    }
    return "";
  }

  TemporaryDirectory directory;
  SandboxStore store;
  RequestInspector inspector;
};

TEST_F(DashboardTest, ShowsEachVideoWithItsAccountPlayerAndWatchPage) {
  const Response page = Get("/");
  ASSERT_EQ(page.status, 200);
  for (const char* expected :
       {"<link rel=\"stylesheet\" href=\"/dashboard.css\">", "<h3>Holiday &lt;cut&gt;</h3>",
        "Probe User (7)", "<dd class=\"metadata\">tags=sea,sun</dd>", "<dd>10 bytes</dd>",
        "<video controls preload=\"metadata\" src=\"/videos/probe/v1/file\">",
        "<a class=\"watch\" href=\"/videos/probe/v1/watch\">", "http://probe.example/v/v1",
        "fetch('/state.json'"}) {
    EXPECT_NE(page.body.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(Get("/videos/probe/v1/watch").body, "<h1>watch v1</h1>");
  EXPECT_EQ(Get("/dashboard.css").status, 200);
  EXPECT_EQ(Get("/state.json").body, "{\"videos\":1,\"requests\":2}");
}

// Today's API marks its videos and tokens; everything else came through the classic one.
TEST_F(DashboardTest, SaysWhichGenerationEachVideoAndSignInCameThrough) {
  StoredVideo today;
  today.service = "probe";
  today.id = "v2";
  today.accountId = "7";
  today.metadata["generation"] = "current";
  store.AddVideo(today, "x");
  const struct {
    const char* kind;
    const char* generation;  // null: not marked
  } tokens[] = {{"access_token", nullptr}, {"bearer_token", "current"}, {"code", "current"}};
  for (const auto& token : tokens) {
    Grant grant;
    grant.service = "probe";
    grant.kind = token.kind;
    grant.accountId = "7";
    grant.scope = std::string("scope-of-") + token.kind;
    if (token.generation != nullptr) grant.extra["generation"] = token.generation;
    store.Issue(grant, std::chrono::seconds(0));
  }
  const std::string page = Get("/").body;
  for (const char* expected :
       {"<dt>generation</dt><dd>classic</dd>", "<dt>generation</dt><dd>current</dd>",
        "scope-of-access_token</td><td class=\"generation\">classic</td>",
        "scope-of-bearer_token</td><td class=\"generation\">current</td>"}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(page.find("scope-of-code"), std::string::npos) << "a code is no sign-in";
}

TEST_F(DashboardTest, ServesThePlayerTheRangesItAsksFor) {
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* contentRange;
  };
  const Case cases[] = {
      {"", 200, "0123456789", ""},
      {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=8-99", 206, "89", "bytes 8-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"bytes=5-2", 200, "0123456789", ""},  // not a range: the whole file
      {"bytes=-3", 200, "0123456789", ""},   // suffix ranges are not offered
      {"bytes=1-2,4-5", 200, "0123456789", ""},
  };
  for (const Case& c : cases) {
    const Response file = Get("/videos/probe/v1/file", c.range);
    EXPECT_EQ(file.status, c.status) << c.range;
    EXPECT_EQ(file.body, c.body) << c.range;
    EXPECT_EQ(Header(file, "Content-Range"), c.contentRange) << c.range;
    if (c.status != 416) {
      EXPECT_EQ(Header(file, "Content-Type"), "video/mp4") << c.range;
    }
  }
}

TEST_F(DashboardTest, TheInspectorMasksAndFiltersByService) {
  const Response all = Get("/");
  EXPECT_NE(all.body.find("<tr class=\"request\" data-service=\"probe\">"), std::string::npos);
  EXPECT_NE(all.body.find("<tr class=\"request\" data-service=\"other\">"), std::string::npos);
  EXPECT_EQ(all.body.find("secret123"), std::string::npos);
  EXPECT_NE(all.body.find("access_token=\xE2\x80\xA2"), std::string::npos);
  const Response probe = Get("/?service=probe");
  EXPECT_NE(probe.body.find("data-service=\"probe\">"), std::string::npos);
  EXPECT_EQ(probe.body.find("<tr class=\"request\" data-service=\"other\">"), std::string::npos);
  EXPECT_NE(Get("/requests.json").body.find("\"target\":\"/upload?access_token="),
            std::string::npos);
}

}  // namespace
}  // namespace onlineupload::sandbox
