// http_cancellation_wininet_test.cpp - a peer that never answers: the stall time-out ends the
// wait, also inside a TLS handshake, and cancelling ends it at once; an exchange of a session
// that was given up fails with the cancellation.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/loopback_server.h"

namespace onlineupload::platform {
namespace {

using testing::LoopbackAddress;

// A listener that never accepts unless a test does: the system completes the connection while
// its queue has room, takes what the client sends into its buffers, and nobody ever answers.
class SilentListener {
 public:
  explicit SilentListener(int backlog = 4) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socketHandle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = LoopbackAddress(0);
    int length = sizeof address;
    if (bind(socketHandle, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(socketHandle, backlog) != 0 ||
        getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no listener";
    port = ntohs(address.sin_port);
  }
  ~SilentListener() {
    closesocket(socketHandle);
    WSACleanup();
  }
  uint16_t Port() const { return port; }
  SOCKET Handle() const { return socketHandle; }

 private:
  SOCKET socketHandle = INVALID_SOCKET;
  uint16_t port = 0;
};

// The time-outs go on the request handle itself: Wine's requests do not take the session's.
TEST(WinInetCancellationTest, APeerThatNeverAnswersTimesOutAfterTheStallTime) {
  ::SetEnvironmentVariableW(L"ONLINEUPLOAD_STALL_TIMEOUT_MS", L"2000");
  SilentListener silent;
  HttpSession session("Agent");
  std::unique_ptr<HttpRequest> request =
      session.Connect("127.0.0.1", silent.Port(), false)->OpenRequest("POST", "/upload");
  ::SetEnvironmentVariableW(L"ONLINEUPLOAD_STALL_TIMEOUT_MS", nullptr);
  ASSERT_TRUE(request);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(request->BeginSend(5));
  uint32_t written = 0;
  ASSERT_TRUE(request->Write("abcde", 5, written));
  EXPECT_FALSE(request->End());
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorTimeout));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Sets the stall time-out for the requests opened while it lives.
class ScopedStallTimeout {
 public:
  explicit ScopedStallTimeout(const wchar_t* milliseconds) {
    ::SetEnvironmentVariableW(L"ONLINEUPLOAD_STALL_TIMEOUT_MS", milliseconds);
  }
  ~ScopedStallTimeout() { ::SetEnvironmentVariableW(L"ONLINEUPLOAD_STALL_TIMEOUT_MS", nullptr); }
};

// One secure exchange with the silent peer, as Send or as BeginSend; returns how long it took.
std::chrono::steady_clock::duration SecureExchange(HttpSession& session, uint16_t port,
                                                   bool streamed, bool& ok, uint32_t& error) {
  std::unique_ptr<HttpRequest> request =
      session.Connect("127.0.0.1", port, true)->OpenRequest("POST", "/token");
  const auto start = std::chrono::steady_clock::now();
  ok = request && (streamed ? request->BeginSend(4) : request->Send("", "body"));
  error = ok ? 0 : LastError();
  return std::chrono::steady_clock::now() - start;
}

// Wine's TLS handshake takes no time-out from any handle; the stall time bounds it all the same.
TEST(WinInetCancellationTest, ATlsHandshakeThatNeverEndsTimesOutAfterTheStallTime) {
  SilentListener silent;
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "BeginSend" : "Send");
    ScopedStallTimeout stall(L"2000");
    HttpSession session("Agent");
    bool ok = true;
    uint32_t error = 0;
    const auto elapsed = SecureExchange(session, silent.Port(), streamed, ok, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<uint32_t>(kErrorTimeout));
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_LT(elapsed, std::chrono::seconds(10));
  }
}

TEST(WinInetCancellationTest, CancellingEndsATlsHandshakeInProgress) {
  SilentListener silent;
  auto cancellation = std::make_shared<HttpCancellation>();
  HttpSession session("Agent");
  session.SetCancellation(cancellation);
  std::thread canceller([cancellation] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cancellation->Cancel();
  });
  bool ok = true;
  uint32_t error = 0;
  const auto elapsed = SecureExchange(session, silent.Port(), false, ok, error);
  canceller.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, static_cast<uint32_t>(kErrorOperationCancelled));
  EXPECT_LT(elapsed, std::chrono::seconds(2));  // the default stall time-out is 60 s
}

// Answers one request on an accepted connection: reads its head, sends a short answer.
void AnswerOne(SOCKET connection) {
  std::string head;
  char chunk[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const int got = recv(connection, chunk, sizeof chunk, 0);
    if (got <= 0) return;
    head.append(chunk, static_cast<size_t>(got));
  }
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
  send(connection, answer.data(), static_cast<int>(answer.size()), 0);
}

// The listener's queue is full when the request starts, so the system drops the first connection
// attempt and it is tried again about a second later; the queue is emptied meanwhile.
TEST(WinInetCancellationTest, TheStallClockDoesNotRunWhileConnecting) {
  SilentListener listener(0);
  SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  u_long nonBlocking = 1;
  ioctlsocket(filler, FIONBIO, &nonBlocking);
  const sockaddr_in address = LoopbackAddress(listener.Port());
  connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  std::atomic<bool> done{false};
  std::thread server([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const SOCKET queued = accept(listener.Handle(), nullptr, nullptr);  // the filler
    while (!done) {
      fd_set waiting;
      FD_ZERO(&waiting);
      FD_SET(listener.Handle(), &waiting);
      timeval pause{0, 50000};
      if (select(0, &waiting, nullptr, nullptr, &pause) <= 0) continue;
      const SOCKET connection = accept(listener.Handle(), nullptr, nullptr);
      AnswerOne(connection);
      closesocket(connection);
    }
    closesocket(queued);
  });
  ScopedStallTimeout stall(L"400");
  HttpSession session("Agent");
  std::unique_ptr<HttpRequest> request =
      session.Connect("127.0.0.1", listener.Port(), false)->OpenRequest("GET", "/");
  const auto start = std::chrono::steady_clock::now();
  const bool ok = request && request->Send("", "");
  const uint32_t error = ok ? 0 : LastError();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  request.reset();
  done = true;
  server.join();
  closesocket(filler);
  EXPECT_TRUE(ok) << error;
  EXPECT_GT(elapsed, std::chrono::milliseconds(800)) << "the connection was not held back";
}

// A value beyond 32 bits would wrap around to a short time-out: it is refused, and the default
// applies to an answer that comes late.
TEST(WinInetCancellationTest, AStallTimeoutTooLargeForItsTypeIsRefused) {
  struct Case {
    const wchar_t* setting;
    bool answered;
  };
  const Case cases[] = {
      {L"4294967796", true},  // 2^32 + 500
      {L"500", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting, c.setting + wcslen(c.setting)));
    testing::LoopbackServer late(
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nlate", 1200);
    ScopedStallTimeout stall(c.setting);
    HttpSession session("Agent");
    std::unique_ptr<HttpRequest> request =
        session.Connect("127.0.0.1", late.Port(), false)->OpenRequest("GET", "/");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Send("", ""), c.answered) << LastError();
  }
}

TEST(WinInetCancellationTest, AnExchangeOfACancelledSessionNeverStarts) {
  SilentListener silent;
  auto cancellation = std::make_shared<HttpCancellation>();
  cancellation->Cancel();
  HttpSession session("Agent");
  session.SetCancellation(cancellation);
  std::unique_ptr<HttpRequest> request =
      session.Connect("127.0.0.1", silent.Port(), false)->OpenRequest("GET", "/");
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->Send("", ""));
  EXPECT_EQ(LastError(), static_cast<uint32_t>(kErrorOperationCancelled));
}

}  // namespace
}  // namespace onlineupload::platform
