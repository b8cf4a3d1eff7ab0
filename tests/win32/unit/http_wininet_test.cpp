// http_wininet_test.cpp - the WinINet backend against a loopback server: what goes on the wire,
// the push-style body, the events, statuses and the errors hosts see.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/loopback_server.h"

namespace onlineupload::platform {
namespace {

using testing::LoopbackServer;

std::string Answer(const std::string& statusLine, const std::string& body,
                   const std::string& extraHeaders = "") {
  return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

std::unique_ptr<HttpRequest> Open(HttpSession& session, uint16_t port, const char* verb,
                                  const char* target) {
  std::unique_ptr<HttpConnection> connection = session.Connect("127.0.0.1", port, false);
  if (!connection) return nullptr;
  return connection->OpenRequest(verb, target);
}

std::string ReadAll(HttpRequest& request) {
  std::string body;
  char buffer[7];
  uint32_t got = 0;
  while (request.Read(buffer, sizeof buffer, got) && got > 0) body.append(buffer, got);
  return body;
}

// The net layer encodes the request target; WinINet must send those bytes as they are.
TEST(WinInetHttpTest, TargetAndHeadersGoOutAsGiven) {
  LoopbackServer server(Answer("200 OK", "fine"));
  HttpSession session("Agent/1.0");
  const char target[] = "/a%2Fb/%C3%A9;p=1?q=%25&x=a+b&e=%3D&t=~!*'()";
  std::unique_ptr<HttpRequest> request = Open(session, server.Port(), "GET", target);
  ASSERT_TRUE(request);
  ASSERT_TRUE(request->AddHeader("Authorization: OAuth token"));
  ASSERT_TRUE(request->Send("X-One: 1\nX-Two: 2\r\n", ""));
  uint32_t code = 0;
  ASSERT_TRUE(request->QueryStatusCode(code));
  EXPECT_EQ(code, 200u);
  EXPECT_EQ(ReadAll(*request), "fine");
  request.reset();
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string sent = server.Requests()[0];
  EXPECT_EQ(sent.rfind(std::string("GET ") + target + " HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_NE(sent.find("\r\nUser-Agent: Agent/1.0\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\r\nAuthorization: OAuth token\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\r\nX-One: 1\r\nX-Two: 2\r\n"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Cookie"), std::string::npos) << sent;
}

struct Event {
  uint32_t number;
  std::string text;
  uint32_t count;
};

TEST(WinInetHttpTest, PushedBodyWithKnownLengthAndTheEventsAroundIt) {
  LoopbackServer server(Answer("201 Created", "{\"id\":\"7\"}"));
  std::vector<Event> events;
  HttpSession session("WinInetPost/0.0.4");
  session.SetStatusCallback([&events](uint32_t event, const void* info) {
    Event e{event, "", 0};
    if (event == kEventResolvingName || event == kEventNameResolved ||
        event == kEventConnectingToServer || event == kEventConnectedToServer)
      e.text = static_cast<const char*>(info);
    if (event == kEventRequestSent || event == kEventResponseReceived)
      e.count = *static_cast<const uint32_t*>(info);
    events.push_back(e);
  });
  std::unique_ptr<HttpRequest> request = Open(session, server.Port(), "POST", "/upload");
  ASSERT_TRUE(request);
  uint32_t code = 0;
  EXPECT_FALSE(request->QueryStatusCode(code));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorHeaderNotFound));
  ASSERT_TRUE(request->BeginSend(10));
  uint32_t written = 0;
  ASSERT_TRUE(request->Write("01234", 5, written));
  EXPECT_EQ(written, 5u);
  EXPECT_FALSE(request->Write("too long", 8, written)) << "more than announced";
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorInvalidParameter));
  ASSERT_TRUE(request->Write("56789", 5, written));
  ASSERT_TRUE(request->End());
  ASSERT_TRUE(request->QueryStatusCode(code));
  EXPECT_EQ(code, 201u);
  uint32_t available = 0;
  ASSERT_TRUE(request->QueryDataAvailable(available));
  EXPECT_GT(available, 0u);
  EXPECT_EQ(ReadAll(*request), "{\"id\":\"7\"}");
  request.reset();

  const std::string sent = server.Requests().at(0);
  EXPECT_NE(sent.find("\r\nContent-Length: 10\r\n"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Transfer-Encoding"), std::string::npos) << sent;
  EXPECT_EQ(sent.substr(sent.size() - 10), "0123456789");

  auto first = [&events](uint32_t number) {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].number == number) return static_cast<int>(i);
    }
    return -1;
  };
  ASSERT_GE(first(kEventConnectingToServer), 0);
  EXPECT_EQ(events[first(kEventConnectingToServer)].text, "127.0.0.1");
  ASSERT_GE(first(kEventConnectedToServer), 0);
  EXPECT_EQ(events[first(kEventConnectedToServer)].text, "127.0.0.1");
  EXPECT_LT(first(kEventConnectingToServer), first(kEventConnectedToServer));
  EXPECT_LT(first(kEventConnectedToServer), first(kEventSendingRequest));
  EXPECT_LT(first(kEventSendingRequest), first(kEventRequestSent));
  ASSERT_GE(first(kEventReceivingResponse), 0);
  EXPECT_LT(first(kEventRequestSent), first(kEventReceivingResponse));
  for (const Event& e : events) {
    EXPECT_TRUE(e.number == 10 || e.number == 11 || e.number == 20 || e.number == 21 ||
                e.number == 30 || e.number == 31 || e.number == 40 || e.number == 41 ||
                e.number == 50 || e.number == 51)
        << "only the layer's events reach the callback: " << e.number;
  }
}

// An upload session's answers: a PATCH pushed with its body, a 308 that is no redirect, headers
// found by name, and a HEAD whose announced length has no body behind it.
TEST(WinInetHttpTest, SessionVerbsAndAnswerHeaders) {
  LoopbackServer session308(Answer("308 Resume Incomplete", "",
                                   "Range: bytes=0-4\r\nupload-offset: 5\r\n"));
  HttpSession session("Agent");
  std::unique_ptr<HttpRequest> patch = Open(session, session308.Port(), "PATCH", "/files/a");
  ASSERT_TRUE(patch);
  std::string value;
  EXPECT_FALSE(patch->QueryHeader("Range", value));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorHeaderNotFound));
  ASSERT_TRUE(patch->BeginSend(5));
  uint32_t written = 0;
  ASSERT_TRUE(patch->Write("01234", 5, written));
  ASSERT_TRUE(patch->End());
  uint32_t code = 0;
  ASSERT_TRUE(patch->QueryStatusCode(code));
  EXPECT_EQ(code, 308u);
  ASSERT_TRUE(patch->QueryHeader("range", value));
  EXPECT_EQ(value, "bytes=0-4");
  ASSERT_TRUE(patch->QueryHeader("Upload-Offset", value));
  EXPECT_EQ(value, "5");
  EXPECT_FALSE(patch->QueryHeader("Location", value));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorHeaderNotFound));
  patch.reset();
  const std::string sent = session308.Requests().at(0);
  EXPECT_EQ(sent.rfind("PATCH /files/a HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_EQ(sent.substr(sent.size() - 5), "01234");

  LoopbackServer head("HTTP/1.1 200 OK\r\nUpload-Offset: 3\r\nContent-Length: 10\r\n"
                      "Connection: close\r\n\r\n");
  std::unique_ptr<HttpRequest> query = Open(session, head.Port(), "HEAD", "/files/a");
  ASSERT_TRUE(query);
  ASSERT_TRUE(query->Send("Tus-Resumable: 1.0.0\r\n", ""));
  ASSERT_TRUE(query->QueryHeader("Upload-Offset", value));
  EXPECT_EQ(value, "3");
  EXPECT_EQ(ReadAll(*query), "");
}

TEST(WinInetHttpTest, RedirectIsAnsweredNotFollowed) {
  LoopbackServer server(Answer("302 Found", "moved", "Location: /elsewhere\r\n"));
  HttpSession session("Agent");
  std::unique_ptr<HttpRequest> request = Open(session, server.Port(), "GET", "/start");
  ASSERT_TRUE(request);
  ASSERT_TRUE(request->Send("", ""));
  uint32_t code = 0;
  ASSERT_TRUE(request->QueryStatusCode(code));
  EXPECT_EQ(code, 302u);
  EXPECT_EQ(ReadAll(*request), "moved");
  request.reset();
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(WinInetHttpTest, RefusalsLeaveTheWindowsErrorNumbers) {
  HttpSession session("Agent");
  EXPECT_FALSE(session.Connect("", 80, false));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorInvalidUrl));
  EXPECT_FALSE(session.Connect("bad host", 80, false));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorInvalidUrl));

  std::unique_ptr<HttpConnection> connection = session.Connect("127.0.0.1", 9, false);
  ASSERT_TRUE(connection);
  for (const char* target : {"/a b", "/a\r\nX: 1", "/a\x01"}) {
    EXPECT_FALSE(connection->OpenRequest("GET", target));
    EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorInvalidParameter));
  }
  std::unique_ptr<HttpRequest> request = connection->OpenRequest("GET", "/");
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->AddHeader("X-Bad: a\r\nX-Injected: 1"));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorInvalidParameter));
  EXPECT_FALSE(request->Send("X-Bad: \x01\n", ""));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorInvalidParameter));
}

TEST(WinInetHttpTest, ClosedPortCannotConnect) {
  uint16_t port;
  {
    LoopbackServer probe("");
    port = probe.Port();
  }  // nobody listens there any more
  HttpSession session("Agent");
  session.SetConnectTimeout(5000);
  std::unique_ptr<HttpRequest> request = Open(session, port, "GET", "/");
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->Send("", ""));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorCannotConnect));
}

}  // namespace
}  // namespace onlineupload::platform

namespace onlineupload::platform {
namespace {

// The poster's way of reading: ask what is available, read that much, until nothing is left.
TEST(WinInetHttpTest, AvailableBytesThenReadsGatherTheWholeAnswer) {
  for (const std::string& framing :
       {std::string("Content-Length: 12\r\n\r\n{\"id\":\"42\"}\n"),
        std::string(
            "Transfer-Encoding: chunked\r\n\r\n5\r\n{\"id\"\r\n7\r\n:\"42\"}\n\r\n0\r\n\r\n")}) {
    SCOPED_TRACE(framing);
    LoopbackServer server("HTTP/1.1 200 OK\r\nConnection: close\r\n" + framing);
    HttpSession session("Agent");
    std::unique_ptr<HttpRequest> request = Open(session, server.Port(), "POST", "/me/videos");
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->BeginSend(4));
    uint32_t written = 0;
    ASSERT_TRUE(request->Write("body", 4, written));
    ASSERT_TRUE(request->End());
    std::string body;
    for (;;) {
      uint32_t available = 0;
      ASSERT_TRUE(request->QueryDataAvailable(available)) << LastError();
      if (available == 0) break;
      std::vector<char> chunk(available);
      uint32_t got = 0;
      ASSERT_TRUE(request->Read(chunk.data(), available, got));
      if (got == 0) break;
      body.append(chunk.data(), got);
    }
    EXPECT_EQ(body, "{\"id\":\"42\"}\n");
  }
}

}  // namespace
}  // namespace onlineupload::platform
