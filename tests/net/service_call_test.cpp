// service_call_test.cpp - small synchronous service requests: what goes out, how the answer is
// gathered chunk by chunk, and what a refused or failed call returns.
#include <gtest/gtest.h>

#include <string>

#include "net/service_call.h"
#include "support/local_servers.h"

namespace onlineupload {
namespace {

using testing::LocalServers;

// Sends small requests through PerformServiceCall to local plain and TLS servers and compares the
// returned answer with what the servers recorded. A test first sets the canned answer, then fills
// in a ServiceCall and performs it; the call is synchronous, so the recorded requests can be read
// straight afterwards. An answer keeps two things apart: sent tells whether the exchange took
// place, and statusCode what the server said, so an error page still counts as sent. Refused input
// is checked from both ends, by sent being false and by the servers having seen nothing more.
class ServiceCallTest : public ::testing::Test {
 protected:
  ServiceCallTest() : servers({"api.test"}) {}

  // The body and status are captured by value because the handler runs later, when the parameters
  // of this method are gone.
  void AnswerWith(std::string body, int status = 200) {
    servers.SetHandler([body, status](const sandbox::Request&) {
      sandbox::Response response;
      response.status = status;
      response.body = body;
      return response;
    });
  }

  LocalServers servers;
};

TEST_F(ServiceCallTest, PostsFormBodyWithHeadersOverTls) {
  AnswerWith("access_token=abc&expires=10");
  ServiceCall call;
  call.host = "api.test";
  call.port = 443;
  call.verb = "POST";
  call.path = "/oauth/access_token";
  // The header lines are separated by a single line feed in the call and must reach the server as
  // two separate headers.
  call.headers = "Content-Type: application/x-www-form-urlencoded\nX-Second: 2";
  call.body = "client_id=1&code=x";

  ServiceAnswer answer = PerformServiceCall(call);
  EXPECT_TRUE(answer.sent);
  EXPECT_EQ(answer.body, "access_token=abc&expires=10");
  EXPECT_EQ(answer.statusCode, 200);

  std::vector<sandbox::Request> seen = servers.Tls().Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/oauth/access_token");
  EXPECT_EQ(seen[0].body, "client_id=1&code=x");
  EXPECT_EQ(*seen[0].Find("User-Agent"), "Tessaloom");
  EXPECT_EQ(*seen[0].Find("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(*seen[0].Find("X-Second"), "2");
  // The 18 is the length of the body: 11 for client_id=1, 1 for the ampersand and 6 for code=x.
  EXPECT_EQ(*seen[0].Find("Content-Length"), "18");
}

// The verb is left at its default, which must give a GET; port 80 selects the plain server.
TEST_F(ServiceCallTest, PlainGetWithoutHeadersOrBodySendsNeither) {
  AnswerWith("{}");
  ServiceCall call;
  call.host = "api.test";
  call.port = 80;
  call.path = "/categories?hl=en";
  ASSERT_TRUE(PerformServiceCall(call).sent);
  std::vector<sandbox::Request> seen = servers.Plain().Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].raw.substr(0, seen[0].raw.find("\r\n")), "GET /categories?hl=en HTTP/1.1");
  EXPECT_EQ(seen[0].Find("Content-Type"), nullptr);
  EXPECT_TRUE(seen[0].body.empty());
}

// The answer is read in pieces of readChunk bytes. The 13890-byte list needs several reads with
// either size, so a piece lost or doubled at a seam would show.
TEST_F(ServiceCallTest, AnswersSpanningChunksAndZeroBytes) {
  struct Case {
    std::string body;
    uint32_t readChunk;
    std::string expected;
  };
  std::string large;
  for (int i = 0; i < 3000; ++i) large += std::to_string(i) + ",";
  // The zero byte is at offset 3. The first chunk of 4095 holds 7 leading bytes and 4088 x, of
  // which only "abc" survives; the remaining 5000 - 4088 = 912 x come from the next chunk.
  std::string zeroInFirstChunk = "abc" + std::string(1, '\0') + "def" + std::string(5000, 'x');
  const Case cases[] = {
      {large, 4095, large},
      {large, 260, large},
      // A zero byte ends its chunk's text; later chunks are still appended.
      {zeroInFirstChunk, 4095, "abc" + std::string(5000 - (4095 - 7), 'x')},
  };
  for (const Case& c : cases) {
    AnswerWith(c.body);
    ServiceCall call;
    call.host = "api.test";
    call.port = 443;
    call.path = "/big";
    call.readChunk = c.readChunk;
    ServiceAnswer answer = PerformServiceCall(call);
    EXPECT_TRUE(answer.sent);
    EXPECT_EQ(answer.body, c.expected) << "chunk " << c.readChunk;
  }
}

TEST_F(ServiceCallTest, ErrorPagesStillComeBackAsTheBody) {
  AnswerWith("{\"error\":\"invalid_grant\"}", 400);
  ServiceCall call;
  call.host = "api.test";
  call.path = "/token";
  ServiceAnswer answer = PerformServiceCall(call);
  EXPECT_TRUE(answer.sent);
  EXPECT_EQ(answer.statusCode, 400);
  EXPECT_EQ(answer.body, "{\"error\":\"invalid_grant\"}");
}

// A lone carriage return and a control byte are both refused, and the whole call fails instead of
// going out without the bad header. In the second string z is no hex digit, so the escape ends at
// byte 1.
TEST_F(ServiceCallTest, HeaderLinesThatCouldAddLinesAreRefusedBeforeSending) {
  AnswerWith("ok");
  for (const char* headers : {"Authorization: OAuth tok\rX-Injected: 1",
                              "Authorization: OAuth a\x01z"}) {
    ServiceCall call;
    call.host = "api.test";
    call.path = "/me";
    call.headers = headers;
    ServiceAnswer answer = PerformServiceCall(call);
    EXPECT_FALSE(answer.sent);
    EXPECT_TRUE(answer.body.empty());
  }
  EXPECT_TRUE(servers.Requests().empty());
}

TEST_F(ServiceCallTest, AValueWithSpacesAndQuotesGoesOutEncodedWhileLineBreaksAreRefused) {
  AnswerWith("ok");
  ServiceCall call;
  call.host = "api.test";
  call.path = "/me?fields=x&{\"error\":\"bad code\"}";
  ServiceAnswer answer = PerformServiceCall(call);
  EXPECT_TRUE(answer.sent);
  ASSERT_EQ(servers.Requests().size(), 1u);
  EXPECT_EQ(servers.Requests()[0].target, "/me?fields=x&%7B%22error%22:%22bad%20code%22%7D");

  // Both a full line break and a bare line feed must be refused, since either could end the
  // request line early.
  for (const char* path : {"/me?a=1\r\nX-Injected: 1", "/me?a=1\nGET / HTTP/1.1"}) {
    call.path = path;
    EXPECT_FALSE(PerformServiceCall(call).sent);
  }
  EXPECT_EQ(servers.Requests().size(), 1u) << "nothing more went out";
}

// The two paths answer with different statuses and bodies, so a followed redirect would be visible
// in the answer as well as in the request count.
TEST_F(ServiceCallTest, ARedirectIsAnsweredNotFollowed) {
  servers.SetHandler([](const sandbox::Request& request) {
    sandbox::Response response;
    response.status = request.path == "/moved" ? 302 : 200;
    response.headers.push_back({"Location", "https://api.test/elsewhere"});
    response.body = request.path == "/moved" ? "see elsewhere" : "followed";
    return response;
  });
  ServiceCall call;
  call.host = "api.test";
  call.verb = "POST";
  call.path = "/moved";
  call.body = "a=1";
  ServiceAnswer answer = PerformServiceCall(call);
  EXPECT_TRUE(answer.sent);
  EXPECT_EQ(answer.statusCode, 302);
  EXPECT_EQ(answer.body, "see elsewhere");
  EXPECT_EQ(servers.Requests().size(), 1u);
}

// The override points the host at loopback port 1, where no server of the test listens. A failed
// call reports -1 as its status, which no HTTP answer uses.
TEST(ServiceCallFailureTest, NothingListeningGivesAnEmptyUnsentAnswer) {
  testing::ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO", "closed.test:443:127.0.0.1:1");
  ServiceCall call;
  call.host = "closed.test";
  call.path = "/";
  ServiceAnswer answer = PerformServiceCall(call);
  EXPECT_FALSE(answer.sent);
  EXPECT_TRUE(answer.body.empty());
  EXPECT_EQ(answer.statusCode, -1);
}

}  // namespace
}  // namespace onlineupload
