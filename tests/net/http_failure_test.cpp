// http_failure_test.cpp - how the platform HTTP client fails: certificates, refused and dropped
// connections, stalls and connect time-outs, each with its error number; and aborting midway.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/local_servers.h"

namespace onlineupload {
namespace {

using platform::HttpRequest;
using platform::HttpSession;
using testing::Answer;
using testing::LocalServers;
using testing::ScopedEnvironment;

constexpr char kHost[] = "upload.test";

// A loopback TCP socket bound to an ephemeral port, listening or not.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening, int backlog = 0) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE();
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    if (listening && listen(fd, backlog) != 0) ADD_FAILURE();
  }
  ~LoopbackSocket() { close(fd); }
  uint16_t Port() const { return port; }

 private:
  int fd = -1;
  uint16_t port = 0;
};

// Connects to port without ever being accepted, filling the listener's queue. Non-blocking, as
// an attempt beyond the queue's room would hang.
class PendingConnection {
 public:
  explicit PendingConnection(uint16_t port) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~PendingConnection() { close(fd); }

 private:
  int fd = -1;
};

struct Outcome {
  bool ok = false;
  uint32_t error = 0;
  std::vector<uint32_t> events;
};

// A push-style POST of bodySize bytes written in blocks until the first failure.
Outcome PostInBlocks(HttpSession& session, std::string_view host, bool secure, size_t bodySize,
                     size_t blockSize = 1 << 20) {
  Outcome outcome;
  session.SetStatusCallback([&](uint32_t event, const void*) { outcome.events.push_back(event); });
  std::unique_ptr<platform::HttpConnection> connection =
      session.Connect(host, secure ? 443 : 80, secure);
  std::unique_ptr<HttpRequest> request = connection->OpenRequest("POST", "/upload");
  const std::string block(blockSize, 'b');
  bool ok = request->BeginSend(static_cast<uint32_t>(bodySize));
  for (size_t sent = 0; ok && sent < bodySize; sent += blockSize) {
    uint32_t written = 0;
    const uint32_t length = static_cast<uint32_t>(std::min(blockSize, bodySize - sent));
    ok = request->Write(block.data(), length, written);
  }
  ok = ok && request->End();
  outcome.ok = ok;
  outcome.error = ok ? 0 : platform::LastError();
  request.reset();
  return outcome;
}

TEST(HttpFailureTest, CertificatesForAnotherHostOrFromAnUntrustedCaAreRefused) {
  struct Case {
    std::string name;
    std::vector<std::string> certificateHosts;
    bool trustedCa;
    uint32_t error;
  };
  const Case cases[] = {
      {"other host", {"other.test"}, true, platform::kErrorCertificateNameInvalid},
      {"untrusted CA", {kHost}, false, platform::kErrorCertificateUntrusted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServers servers({kHost}, c.certificateHosts, c.trustedCa);
    servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
    HttpSession session("FailureTest");
    std::unique_ptr<HttpRequest> request =
        session.Connect(kHost, 443, true)->OpenRequest("GET", "/");
    EXPECT_FALSE(request->Send("", ""));
    EXPECT_EQ(platform::LastError(), c.error);
    uint32_t status = 0;
    EXPECT_FALSE(request->QueryStatusCode(status));
    EXPECT_TRUE(servers.Tls().Requests().empty());
  }
}

TEST(HttpFailureTest, ARefusedConnectionFailsToConnectWithoutClosingEvents) {
  uint16_t closedPort = 0;
  { closedPort = LoopbackSocket(false).Port(); }
  ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO",
                              std::string(kHost) + ":80:127.0.0.1:" + std::to_string(closedPort));
  HttpSession session("FailureTest");
  Outcome outcome = PostInBlocks(session, kHost, false, 100);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, platform::kErrorCannotConnect);
  EXPECT_EQ(outcome.events, (std::vector<uint32_t>{10, 11, 20}));
}

TEST(HttpFailureTest, AnUnansweredConnectTimesOutAfterTheSessionsTimeOut) {
  LoopbackSocket listener(true, 0);
  // The listener never accepts: once its queue is full, further connection attempts hang.
  std::vector<std::unique_ptr<PendingConnection>> queued;
  for (int i = 0; i < 3; ++i)
    queued.push_back(std::make_unique<PendingConnection>(listener.Port()));
  ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO", std::string(kHost) + ":80:127.0.0.1:" +
                                                             std::to_string(listener.Port()));
  HttpSession session("FailureTest");
  session.SetConnectTimeout(300);
  std::unique_ptr<HttpRequest> request = session.Connect(kHost, 80, false)->OpenRequest("GET", "/");
  EXPECT_FALSE(request->Send("", ""));
  EXPECT_EQ(platform::LastError(), platform::kErrorTimeout);
}

TEST(HttpFailureTest, AServerDroppingTheConnectionMidBodyAbortsTheUpload) {
  for (bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "https" : "http");
    LocalServers servers({kHost});
    servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
    sandbox::Fault drop;
    drop.kind = sandbox::Fault::Kind::kDropAfterBytes;
    drop.bytes = 1 << 20;
    (secure ? servers.Tls() : servers.Plain()).InjectFault("", drop);
    HttpSession session("FailureTest");
    Outcome outcome = PostInBlocks(session, kHost, secure, 32 << 20);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error == platform::kErrorConnectionAborted ||
                outcome.error == platform::kErrorConnectionReset)
        << outcome.error;
    // The connection existed, so closing the request still reports its end.
    ASSERT_GE(outcome.events.size(), 2u);
    EXPECT_EQ(outcome.events[outcome.events.size() - 2], 50u);
    EXPECT_EQ(outcome.events.back(), 51u);
  }
}

TEST(HttpFailureTest, AStalledSendOrAnswerTimesOutAfterTheStallTime) {
  ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "1500");
  struct Case {
    std::string name;
    uint64_t stallAfter;
    size_t bodySize;
  };
  const Case cases[] = {
      // The server stops reading: the sender's buffers fill and writing makes no progress.
      {"while sending", 256 << 10, 64 << 20},
      // The whole body arrives but no answer ever comes.
      {"while waiting for the answer", 4096, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServers servers({kHost});
    sandbox::Fault stallFault;
    stallFault.kind = sandbox::Fault::Kind::kStall;
    stallFault.bytes = c.stallAfter;
    servers.Plain().InjectFault("", stallFault);
    HttpSession session("FailureTest");
    const auto started = std::chrono::steady_clock::now();
    Outcome outcome = PostInBlocks(session, kHost, false, c.bodySize);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, platform::kErrorTimeout);
    // Far below the default stall time: the environment's setting was used.
    EXPECT_LT(elapsed, std::chrono::seconds(30));
  }
}

// Every byte of an answer counts as progress, also inside a head line that is not whole yet;
// only silence for the stall time fails.
TEST(HttpFailureTest, AnAnswerTricklingInIsNoStallButSilenceIs) {
  ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "500");
  struct Case {
    std::string name;
    bool secure;
    uint32_t pauseMs;  // between chunks of 8 bytes; each head line takes several chunks
    bool succeeds;
  };
  const Case cases[] = {
      {"http, 8 bytes every 150 ms", false, 150, true},
      {"https, 8 bytes every 150 ms", true, 150, true},
      {"http, silent for longer than the stall time", false, 1500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalServers servers({kHost});
    servers.SetHandler([](const sandbox::Request&) {
      sandbox::Response answer = Answer(200, "slow but steady");
      answer.reason = "OK, with a status line of several chunks";
      return answer;
    });
    sandbox::Fault slow;
    slow.kind = sandbox::Fault::Kind::kSlowAnswer;
    slow.bytes = 8;
    slow.milliseconds = c.pauseMs;
    (c.secure ? servers.Tls() : servers.Plain()).InjectFault("", slow);
    HttpSession session("FailureTest");
    std::unique_ptr<HttpRequest> request =
        session.Connect(kHost, c.secure ? 443 : 80, c.secure)->OpenRequest("GET", "/slow");
    const bool sent = request->Send("", "");
    const uint32_t error = sent ? 0 : platform::LastError();
    EXPECT_EQ(sent, c.succeeds) << error;
    if (!c.succeeds) {
      EXPECT_EQ(error, platform::kErrorTimeout);
      continue;
    }
    uint32_t status = 0;
    ASSERT_TRUE(request->QueryStatusCode(status));
    EXPECT_EQ(status, 200u);
    std::string body;
    char chunk[64];
    uint32_t bytesRead = 0;
    while (request->Read(chunk, sizeof chunk, bytesRead) && bytesRead > 0)
      body.append(chunk, bytesRead);
    EXPECT_EQ(body, "slow but steady");
  }
}

TEST(HttpFailureTest, TimeSpentByTheCallerBetweenCallsIsNoStall) {
  ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "500");
  LocalServers servers({kHost});
  const std::string answer(1 << 20, 'r');
  servers.SetHandler([&](const sandbox::Request& r) { return Answer(200, r.body + answer); });
  HttpSession session("FailureTest");
  std::unique_ptr<HttpRequest> request =
      session.Connect(kHost, 80, false)->OpenRequest("POST", "/slow");
  ASSERT_TRUE(request->BeginSend(8));
  uint32_t written = 0;
  ASSERT_TRUE(request->Write("abcd", 4, written));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_TRUE(request->Write("efgh", 4, written)) << platform::LastError();
  ASSERT_TRUE(request->End()) << platform::LastError();
  std::string body;
  char chunk[4096];
  for (int reads = 0;; ++reads) {
    // A pause while the receive side is held back on a full buffer.
    if (reads == 3) std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    uint32_t bytesRead = 0;
    ASSERT_TRUE(request->Read(chunk, sizeof chunk, bytesRead)) << platform::LastError();
    if (bytesRead == 0) break;
    body.append(chunk, bytesRead);
  }
  EXPECT_EQ(body, "abcdefgh" + answer);
}

TEST(HttpFailureTest, DestroyingARequestMidTransferAbortsItAndClosesTheConnection) {
  LocalServers servers({kHost});
  const std::string answer(4 << 20, 'a');
  servers.SetHandler([&](const sandbox::Request&) { return Answer(200, answer); });
  for (int stage = 0; stage < 3; ++stage) {
    SCOPED_TRACE(stage);
    std::vector<uint32_t> events;
    HttpSession session("FailureTest");
    session.SetStatusCallback([&](uint32_t event, const void*) { events.push_back(event); });
    std::unique_ptr<HttpRequest> request =
        session.Connect(kHost, 443, true)->OpenRequest("POST", "/");
    ASSERT_TRUE(request->BeginSend(1 << 20));
    uint32_t written = 0;
    ASSERT_TRUE(request->Write(answer.data(), 1000, written));
    if (stage >= 1) {
      ASSERT_TRUE(request->Write(answer.data(), (1 << 20) - 1000, written));
      ASSERT_TRUE(request->End());
    }
    if (stage >= 2) {
      char chunk[1000];
      ASSERT_TRUE(request->Read(chunk, sizeof chunk, written));
    }
    request.reset();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], 50u);
    EXPECT_EQ(events.back(), 51u);
  }
}

TEST(HttpFailureTest, CallsOutOfOrderAreRefused) {
  LocalServers servers({kHost});
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  HttpSession session("FailureTest");
  std::unique_ptr<platform::HttpConnection> connection = session.Connect(kHost, 80, false);
  std::unique_ptr<HttpRequest> request = connection->OpenRequest("POST", "/");
  uint32_t count = 0;
  EXPECT_FALSE(request->Write("x", 1, count));
  EXPECT_FALSE(request->End());
  EXPECT_FALSE(request->Read(&count, 1, count));
  EXPECT_TRUE(servers.Plain().Requests().empty());

  ASSERT_TRUE(request->BeginSend(3));
  EXPECT_FALSE(request->Write("abcd", 4, count)) << "more than announced";
  EXPECT_EQ(platform::LastError(), platform::kErrorInvalidParameter);
  ASSERT_TRUE(request->Write("abc", 3, count));
  EXPECT_FALSE(request->AddHeader("X-Late: 1"));
  ASSERT_TRUE(request->End());
  EXPECT_FALSE(request->Send("", ""));
  std::vector<sandbox::Request> seen = servers.Plain().Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "abc");

  // Ending before the announced body is complete cannot succeed.
  std::unique_ptr<HttpRequest> shortBody = connection->OpenRequest("POST", "/");
  ASSERT_TRUE(shortBody->BeginSend(10));
  ASSERT_TRUE(shortBody->Write("abc", 3, count));
  EXPECT_FALSE(shortBody->End());
  EXPECT_EQ(platform::LastError(), platform::kErrorInvalidParameter);
}

}  // namespace
}  // namespace onlineupload
