// http_cancellation_wininet_test.cpp - a peer that never answers: the stall time-out ends the
// wait, and an exchange of a session that was given up fails with the cancellation.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/errors.h"
#include "platform/http.h"

namespace onlineupload::platform {
namespace {

// A listener that never accepts: the system completes the connection, takes what the client
// sends into its buffers, and nobody ever answers.
class SilentListener {
 public:
  SilentListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socketHandle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(socketHandle, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(socketHandle, 4) != 0 ||
        getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no listener";
    port = ntohs(address.sin_port);
  }
  ~SilentListener() {
    closesocket(socketHandle);
    WSACleanup();
  }
  uint16_t Port() const { return port; }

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
