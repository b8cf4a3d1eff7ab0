// stall_timeout_test.cpp - what the stall time-out counts as progress and when its clock runs: a
// TLS handshake is held to it, connecting is not, bytes the server takes are progress, and a
// setting too large for its type is refused.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/local_servers.h"
#include "support/loopback_listener.h"
#include "support/paced_relay.h"

namespace onlineupload {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::HttpRequest;
using platform::HttpSession;
using testing::Answer;
using testing::LocalServers;
using testing::LoopbackListener;
using testing::ScopedEnvironment;

constexpr char kHost[] = "upload.test";

std::string ConnectTo(uint16_t httpsPort, uint16_t httpPort) {
  return std::string(kHost) + ":443:127.0.0.1:" + std::to_string(httpsPort) + "," + kHost +
         ":80:127.0.0.1:" + std::to_string(httpPort);
}

struct Outcome {
  bool ok = false;
  uint32_t error = 0;
  Clock::duration elapsed{};
};

// One GET, or one POST with a body written after BeginSend, to kHost.
Outcome Exchange(bool secure, bool streamed, const std::string& body = "") {
  HttpSession session("StallTest");
  std::unique_ptr<HttpRequest> request = session.Connect(kHost, secure ? 443 : 80, secure)
                                             ->OpenRequest(streamed ? "POST" : "GET", "/");
  const Clock::time_point start = Clock::now();
  bool ok = false;
  if (streamed) {
    uint32_t written = 0;
    ok = request->BeginSend(static_cast<uint32_t>(body.size())) &&
         request->Write(body.data(), static_cast<uint32_t>(body.size()), written) && request->End();
  } else {
    ok = request->Send("", "");
  }
  Outcome outcome;
  outcome.ok = ok;
  outcome.error = ok ? 0 : platform::LastError();
  outcome.elapsed = Clock::now() - start;
  return outcome;
}

TEST(StallTimeoutTest, ATlsHandshakeWithoutProgressTimesOutAfterTheStallTime) {
  ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "1000");
  LoopbackListener silent(8);  // connections complete, no byte ever comes back
  ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO", ConnectTo(silent.Port(), silent.Port()));
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "BeginSend" : "Send");
    const Outcome outcome = Exchange(true, streamed, "body");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, platform::kErrorTimeout);
    // The stall time, not the session's connect time-out of 60 s.
    EXPECT_GE(outcome.elapsed, 900ms);
    EXPECT_LT(outcome.elapsed, 5s);
  }
}

// The server's side of the handshake trickles in, each piece well within the stall time, the
// whole well beyond it.
TEST(StallTimeoutTest, ATlsHandshakeThatTricklesInIsNoStall) {
  ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "500");
  LocalServers servers({kHost});
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "handshake done"); });
  testing::PacedRelay trickle(servers.Tls().Port(), 200, 150);
  ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO", ConnectTo(trickle.Port(), 1));
  const Outcome outcome = Exchange(true, false);
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_GT(outcome.elapsed, 800ms) << "the handshake did not outlast the stall time";
}

// Answers one request on an accepted connection: reads its head, sends a short answer.
void AnswerOne(int connection) {
  std::string head;
  char chunk[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
    if (got <= 0) return;
    head.append(chunk, static_cast<size_t>(got));
  }
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
  send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}

// The listener's queue is full when the request starts, so the system drops the client's first
// connection attempt and it is tried again about a second later; the queue is emptied meanwhile.
TEST(StallTimeoutTest, TheStallClockDoesNotRunWhileConnecting) {
  ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "400");
  LoopbackListener listener(0);
  const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_in address = testing::LoopbackAddress(listener.Port());
  connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO", ConnectTo(1, listener.Port()));
  std::atomic<bool> done{false};
  std::thread server([&] {
    std::this_thread::sleep_for(300ms);
    const int queued = accept(listener.Fd(), nullptr, nullptr);  // the filler
    while (!done) {
      pollfd waiting{listener.Fd(), POLLIN, 0};
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int connection = accept(listener.Fd(), nullptr, nullptr);
      AnswerOne(connection);
      close(connection);
    }
    close(queued);
  });
  const Outcome outcome = Exchange(false, false);
  done = true;
  server.join();
  close(filler);
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_GT(outcome.elapsed, 800ms) << "the connection was not held back";
}

// The server takes the body slowly but steadily, for far longer than the stall time. Most of it
// fits in the system's buffers at once: from then on only the bytes the server takes show the
// progress.
TEST(StallTimeoutTest, ASlowSteadyUploadIsNoStall) {
  ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "400");
  LocalServers servers({kHost});
  servers.SetHandler(
      [](const sandbox::Request& r) { return Answer(200, std::to_string(r.body.size())); });
  sandbox::Fault throttle;
  throttle.kind = sandbox::Fault::Kind::kThrottle;
  throttle.bytes = 2 << 20;  // per second
  servers.Plain().InjectFault("", throttle);
  const Outcome outcome = Exchange(false, true, std::string(4 << 20, 'u'));
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_GT(outcome.elapsed, 1500ms);
}

// A value beyond 32 bits would wrap around to a short time-out: it is refused, and the default
// applies.
TEST(StallTimeoutTest, ASettingTooLargeForItsTypeIsRefused) {
  struct Case {
    std::string setting;
    bool answered;
  };
  const Case cases[] = {
      {"4294967796", true},  // 2^32 + 500
      {"500", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", c.setting);
    LocalServers servers({kHost});
    servers.SetHandler([](const sandbox::Request&) { return Answer(200, "late"); });
    sandbox::Fault delay;
    delay.kind = sandbox::Fault::Kind::kDelay;
    delay.milliseconds = 1200;
    servers.Plain().InjectFault("", delay);
    const Outcome outcome = Exchange(false, false);
    EXPECT_EQ(outcome.ok, c.answered) << outcome.error;
    if (!c.answered) {
      EXPECT_EQ(outcome.error, platform::kErrorTimeout);
    }
  }
}

}  // namespace
}  // namespace onlineupload
