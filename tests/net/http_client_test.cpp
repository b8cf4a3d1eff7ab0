// http_client_test.cpp - the platform HTTP client against the local plain and TLS servers: the
// exact request bytes, responses read in pieces, refused texts and the order of status events.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/local_servers.h"

namespace onlineupload {
namespace {

using platform::HttpConnection;
using platform::HttpRequest;
using platform::HttpSession;
using testing::LocalServers;

constexpr char kHost[] = "upload.test";
constexpr char kAgent[] = "ClientTest/1.0";

sandbox::Response Answer(int status, std::string body) {
  sandbox::Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// A body whose bytes all differ from their neighbours' positions, so a lost or repeated piece
// shows.
std::string PatternBody(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  return body;
}

// Reads the whole response the way the poster does: ask what is available, read that much.
std::string ReadAll(HttpRequest& request, size_t* reads = nullptr,
                    uint32_t* largestAvailable = nullptr) {
  std::string body;
  for (;;) {
    uint32_t available = 0;
    if (!request.QueryDataAvailable(available)) {
      ADD_FAILURE() << "QueryDataAvailable failed with " << platform::LastError();
      break;
    }
    if (largestAvailable && available > *largestAvailable) *largestAvailable = available;
    std::string chunk(available, '\0');
    uint32_t bytesRead = 0;
    if (!request.Read(chunk.data(), available, bytesRead)) {
      ADD_FAILURE() << "Read failed with " << platform::LastError();
      break;
    }
    if (bytesRead == 0) break;
    body.append(chunk, 0, bytesRead);
    if (reads) ++*reads;
  }
  return body;
}

class HttpClientTest : public ::testing::TestWithParam<bool> {
 protected:
  HttpClientTest() : servers({kHost}), session(kAgent) {}

  bool Secure() const { return GetParam(); }
  uint16_t Port() const { return Secure() ? 443 : 80; }
  sandbox::HttpServer& Server() { return Secure() ? servers.Tls() : servers.Plain(); }

  std::unique_ptr<HttpRequest> Open(std::string_view verb, std::string_view target) {
    connection = session.Connect(kHost, Port(), Secure());
    if (!connection) return nullptr;
    return connection->OpenRequest(verb, target);
  }

  LocalServers servers;
  HttpSession session;
  std::unique_ptr<HttpConnection> connection;
};

TEST_P(HttpClientTest, PushStylePostGoesOutByteForByte) {
  servers.SetHandler([](const sandbox::Request&) { return Answer(201, "created"); });
  std::unique_ptr<HttpRequest> request = Open("POST", "/upload/video?part=1&name=a%20b");
  ASSERT_TRUE(request);
  const std::string body = "--xyz\r\nfirst part\r\n" + PatternBody(100000) + "--xyz--\r\n";
  ASSERT_TRUE(request->AddHeader("Content-Type: multipart/form-data; boundary=xyz"));
  ASSERT_TRUE(request->AddHeader("X-Empty:"));
  ASSERT_TRUE(request->BeginSend(static_cast<uint32_t>(body.size())));
  // Pieces of uneven sizes, the largest beyond any one buffer of the transport.
  const size_t cuts[] = {0, 7, 70007, body.size()};
  for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
    uint32_t written = 0;
    const uint32_t length = static_cast<uint32_t>(cuts[i + 1] - cuts[i]);
    ASSERT_TRUE(request->Write(body.data() + cuts[i], length, written)) << platform::LastError();
    EXPECT_EQ(written, length);
  }
  ASSERT_TRUE(request->End()) << platform::LastError();
  uint32_t status = 0;
  ASSERT_TRUE(request->QueryStatusCode(status));
  EXPECT_EQ(status, 201u);
  EXPECT_EQ(ReadAll(*request), "created");

  std::vector<sandbox::Request> seen = Server().Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].raw,
            "POST /upload/video?part=1&name=a%20b HTTP/1.1\r\n"
            "Host: upload.test\r\n"
            "User-Agent: ClientTest/1.0\r\n"
            "Content-Type: multipart/form-data; boundary=xyz\r\n"
            "X-Empty:\r\n"
            "Content-Length: " +
                std::to_string(body.size()) +
                "\r\n"
                "\r\n" +
                body);
}

TEST_P(HttpClientTest, SendPutsHeaderBlockAndWholeBodyOnTheWire) {
  struct Case {
    std::string verb;
    std::string target;
    std::string headers;
    std::string body;
    std::string expectedHead;  // after the Host and User-Agent lines
  };
  const Case cases[] = {
      {"GET", "/feeds/api?alt=json&q=%C3%A9", "", "", ""},
      {"GET", "/list", "Authorization: OAuth tok\nX-Second: 2", "",
       "Authorization: OAuth tok\r\nX-Second: 2\r\n"},
      {"POST", "/oauth/token", "Content-Type: application/x-www-form-urlencoded\r\n", "a=1&b=2",
       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n"},
      {"POST", "/empty", "", "", "Content-Length: 0\r\n"},
      {"PUT", "/put", "Accept: text/xml\n", "<x/>", "Accept: text/xml\r\nContent-Length: 4\r\n"},
      // Dot segments, doubled slashes, fragments and bytes above 0x7F stay as they are.
      {"GET", "/a/../b//c?x=%2F&y=\xC3\xA9#frag", "", "", ""},
      {"DELETE", "/videos/12", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + " " + c.target);
    servers.SetHandler([](const sandbox::Request& r) { return Answer(200, "seen " + r.method); });
    Server().ClearRequests();
    std::unique_ptr<HttpRequest> request = Open(c.verb, c.target);
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->Send(c.headers, c.body)) << platform::LastError();
    EXPECT_EQ(ReadAll(*request), "seen " + c.verb);
    std::vector<sandbox::Request> seen = Server().Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].raw, c.verb + " " + c.target + " HTTP/1.1\r\nHost: upload.test\r\n" +
                               "User-Agent: ClientTest/1.0\r\n" + c.expectedHead + "\r\n" + c.body);
  }
}

TEST_P(HttpClientTest, ResponseBodySpanningManyReadsArrivesWholeAndInOrder) {
  const std::string answer = PatternBody(3 << 20);
  servers.SetHandler([&](const sandbox::Request&) { return Answer(200, answer); });
  std::unique_ptr<HttpRequest> request = Open("GET", "/big");
  ASSERT_TRUE(request);
  ASSERT_TRUE(request->Send("", ""));
  size_t reads = 0;
  uint32_t largestAvailable = 0;
  EXPECT_EQ(ReadAll(*request, &reads, &largestAvailable), answer);
  EXPECT_GT(reads, 10u);
  // What the client holds for the caller stays bounded, however large the body.
  EXPECT_LE(largestAvailable, 256u * 1024);

  // At the end every further read delivers nothing, successfully.
  char byte = 0;
  uint32_t bytesRead = 1;
  EXPECT_TRUE(request->Read(&byte, 1, bytesRead));
  EXPECT_EQ(bytesRead, 0u);
}

TEST_P(HttpClientTest, SmallFixedReadsGatherTheWholeBody) {
  const std::string answer = PatternBody(200000);
  servers.SetHandler([&](const sandbox::Request&) { return Answer(200, answer); });
  std::unique_ptr<HttpRequest> request = Open("GET", "/chunks");
  ASSERT_TRUE(request);
  ASSERT_TRUE(request->Send("", ""));
  std::string gathered;
  char chunk[260];
  for (;;) {
    uint32_t bytesRead = 0;
    ASSERT_TRUE(request->Read(chunk, sizeof chunk, bytesRead));
    if (bytesRead == 0) break;
    EXPECT_LE(bytesRead, sizeof chunk);
    gathered.append(chunk, bytesRead);
  }
  EXPECT_EQ(gathered, answer);
}

TEST_P(HttpClientTest, AnInterimAnswerIsPassedOverForTheFinalOne) {
  servers.SetHandler([](const sandbox::Request& r) { return Answer(202, "got " + r.body); });
  std::unique_ptr<HttpRequest> request = Open("POST", "/continue");
  ASSERT_TRUE(request);
  // Asking for it makes the server answer "100 Continue" before the body.
  ASSERT_TRUE(request->AddHeader("Expect: 100-continue"));
  ASSERT_TRUE(request->BeginSend(4));
  uint32_t written = 0;
  ASSERT_TRUE(request->Write("body", 4, written));
  ASSERT_TRUE(request->End());
  uint32_t status = 0;
  ASSERT_TRUE(request->QueryStatusCode(status));
  EXPECT_EQ(status, 202u);
  EXPECT_EQ(ReadAll(*request), "got body");
  std::vector<sandbox::Request> seen = Server().Requests();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_NE(seen[0].Find("Expect"), nullptr);
  EXPECT_EQ(*seen[0].Find("Expect"), "100-continue");
}

TEST_P(HttpClientTest, StatusCodeIsTheServersAndMissingBeforeTheAnswer) {
  servers.SetHandler([](const sandbox::Request&) { return Answer(404, "no such video"); });
  std::unique_ptr<HttpRequest> request = Open("GET", "/videos/0");
  ASSERT_TRUE(request);
  uint32_t status = 0;
  EXPECT_FALSE(request->QueryStatusCode(status));
  EXPECT_EQ(platform::LastError(), platform::kErrorHeaderNotFound);
  ASSERT_TRUE(request->Send("", ""));
  ASSERT_TRUE(request->QueryStatusCode(status));
  EXPECT_EQ(status, 404u);
  EXPECT_EQ(ReadAll(*request), "no such video");
}

// The final answer's headers, not an interim one's; the first of two with the same name.
TEST_P(HttpClientTest, AnswerHeadersAreFoundByNameInAnyCase) {
  servers.SetHandler([](const sandbox::Request&) {
    sandbox::Response response = Answer(308, "");
    response.headers = {{"Range", "bytes=0-99"}, {"upload-offset", " 100 "}, {"X-Twice", "1"},
                        {"X-Twice", "2"}};
    return response;
  });
  std::unique_ptr<HttpRequest> request = Open("PUT", "/session");
  ASSERT_TRUE(request);
  std::string value;
  EXPECT_FALSE(request->QueryHeader("Range", value));
  EXPECT_EQ(platform::LastError(), platform::kErrorHeaderNotFound);
  ASSERT_TRUE(request->AddHeader("Expect: 100-continue"));
  ASSERT_TRUE(request->Send("", "body"));
  const struct {
    const char* name;
    const char* value;
  } found[] = {{"Range", "bytes=0-99"}, {"RANGE", "bytes=0-99"}, {"Upload-Offset", "100"},
               {"x-twice", "1"}};
  for (const auto& header : found) {
    ASSERT_TRUE(request->QueryHeader(header.name, value)) << header.name;
    EXPECT_EQ(value, header.value);
  }
  EXPECT_FALSE(request->QueryHeader("Location", value));
  EXPECT_EQ(platform::LastError(), platform::kErrorHeaderNotFound);
}

TEST_P(HttpClientTest, HeaderLinesWithControlCharactersAreRefusedAndNothingIsSent) {
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  const std::string refused[] = {
      "X-Split: a\r\nX-Injected: b",  "X-Split: a\nb", "X-Cr: a\rb",  "X-Control: \x01",
      std::string("X-Nul: a\0b", 10), "X-Del: a\x7F",  "NoColonHere", "",
  };
  for (const std::string& line : refused) {
    SCOPED_TRACE(::testing::PrintToString(line));
    std::unique_ptr<HttpRequest> request = Open("POST", "/h");
    ASSERT_TRUE(request);
    platform::SetLastError(0);
    EXPECT_FALSE(request->AddHeader(line));
    EXPECT_EQ(platform::LastError(), platform::kErrorInvalidParameter);
    // In a header block only whole lines end with a line feed; the rest is refused alike.
    if (line.find('\n') == std::string::npos && !line.empty()) {
      platform::SetLastError(0);
      EXPECT_FALSE(request->Send("X-Fine: 1\n" + line + "\n", "body"));
      EXPECT_EQ(platform::LastError(), platform::kErrorInvalidParameter);
    }
  }
  EXPECT_TRUE(Server().Requests().empty());

  // A refused line leaves the request usable, without that line.
  std::unique_ptr<HttpRequest> request = Open("GET", "/after");
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->AddHeader("X-Bad: 1\r\nX-Worse: 2"));
  EXPECT_TRUE(request->AddHeader("X-Tab:\tvalue"));
  ASSERT_TRUE(request->Send("", ""));
  std::vector<sandbox::Request> seen = Server().Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Find("X-Bad"), nullptr);
  EXPECT_EQ(seen[0].Find("X-Worse"), nullptr);
  ASSERT_NE(seen[0].Find("X-Tab"), nullptr);
  EXPECT_EQ(*seen[0].Find("X-Tab"), "value");
}

TEST_P(HttpClientTest, StatusEventsArriveInOrderWithTheirInformation) {
  const std::string answer = PatternBody(300000);
  servers.SetHandler([&](const sandbox::Request&) { return Answer(200, answer); });
  struct Event {
    uint32_t number;
    std::string text;
    uint32_t count;
  };
  std::vector<Event> events;
  session.SetStatusCallback([&](uint32_t event, const void* info) {
    Event e{event, "", 0};
    if (event == 10 || event == 11 || event == 20 || event == 21) {
      e.text = static_cast<const char*>(info);
    } else if (event == 31 || event == 41) {
      e.count = *static_cast<const uint32_t*>(info);
    } else {
      EXPECT_EQ(info, nullptr) << event;
    }
    events.push_back(e);
  });
  std::unique_ptr<HttpRequest> request = Open("POST", "/events");
  ASSERT_TRUE(request);
  EXPECT_TRUE(events.empty()) << "opening a request makes no traffic";
  const std::string body = PatternBody(5000);
  ASSERT_TRUE(request->BeginSend(static_cast<uint32_t>(body.size())));
  uint32_t written = 0;
  ASSERT_TRUE(request->Write(body.data(), 1000, written));
  ASSERT_TRUE(request->Write(body.data() + 1000, 4000, written));
  ASSERT_TRUE(request->End());
  EXPECT_EQ(ReadAll(*request), answer);
  request.reset();

  std::vector<uint32_t> numbers;
  for (const Event& e : events) {
    // Consecutive receive pairs are folded into one, their number depends on the transport.
    if (numbers.size() >= 2 && e.number == 40 && numbers.back() == 41) {
      numbers.pop_back();
      continue;
    }
    numbers.push_back(e.number);
  }
  EXPECT_EQ(numbers,
            (std::vector<uint32_t>{10, 11, 20, 21, 30, 31, 30, 31, 30, 31, 40, 41, 50, 51}));
  ASSERT_GE(events.size(), 14u);
  EXPECT_EQ(events[0].text, kHost);
  EXPECT_EQ(events[1].text, "127.0.0.1");
  EXPECT_EQ(events[2].text, "127.0.0.1");
  EXPECT_EQ(events[3].text, "127.0.0.1");
  EXPECT_GT(events[5].count, 0u);  // the request line and headers
  EXPECT_EQ(events[7].count, 1000u);
  EXPECT_EQ(events[9].count, 4000u);
  uint64_t received = 0;
  for (const Event& e : events) received += e.number == 41 ? e.count : 0;
  EXPECT_EQ(received, answer.size());
}

TEST_P(HttpClientTest, EachRequestReadsTheEnvironmentAnew) {
  LocalServers others({kHost});  // now ONLINEUPLOAD_CONNECT_TO and the CA point at these
  others.SetHandler([](const sandbox::Request&) { return Answer(200, "second"); });
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "first"); });
  connection = session.Connect(kHost, Port(), Secure());
  ASSERT_TRUE(connection);
  std::unique_ptr<HttpRequest> request = connection->OpenRequest("GET", "/which");
  ASSERT_TRUE(request->Send("", ""));
  EXPECT_EQ(ReadAll(*request), "second");
  EXPECT_TRUE(Server().Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Schemes, HttpClientTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Https" : "Http";
                         });

TEST(HttpClientNamesTest, BadHostsVerbsAndTargetsAreRefusedBeforeAnyTraffic) {
  HttpSession session(kAgent);
  for (std::string_view host : {"", "two words", "host/path", "a\rb", "user@host"}) {
    platform::SetLastError(0);
    EXPECT_EQ(session.Connect(host, 80, false), nullptr) << host;
    EXPECT_EQ(platform::LastError(), platform::kErrorInvalidUrl) << host;
  }
  for (std::string_view host :
       {"api.example.com", "127.0.0.1", "::1", "[::1]", "xn--bcher-kva.de"}) {
    EXPECT_NE(session.Connect(host, 80, false), nullptr) << host;
  }
  std::unique_ptr<HttpConnection> connection = session.Connect("api.example.com", 80, false);
  ASSERT_TRUE(connection);
  struct Case {
    std::string verb;
    std::string target;
  };
  const Case refused[] = {{"GET", "/a b"}, {"GET", "/a\r\nX-Injected: 1"},
                          {"GET", "/\t"},  {"G ET", "/"},
                          {"GET\n", "/"},  {"", "/"},
                          {"GET", "/\x7F"}};
  for (const Case& c : refused) {
    platform::SetLastError(0);
    EXPECT_EQ(connection->OpenRequest(c.verb, c.target), nullptr) << c.verb << " " << c.target;
    EXPECT_EQ(platform::LastError(), platform::kErrorInvalidParameter);
  }
}

}  // namespace
}  // namespace onlineupload
