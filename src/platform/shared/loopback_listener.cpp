// loopback_listener.cpp - the sign-in's loopback listener: one serving thread that answers the
// connections a browser opens, whichever sends its request first, until a redirect of its own
// sign-in arrives, its lifetime ends or it is closed.
#include "platform/loopback_listener.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/shared/loopback_exchange_internal.h"
#include "platform/shared/loopback_socket_internal.h"
#include "platform/sign_in_proof.h"
#include "platform/thread.h"

namespace onlineupload::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kStartPath[] = "/sign-in";
constexpr uint32_t kPollMs = 100;             // how soon a Close is noticed
constexpr uint32_t kRequestTimeoutMs = 2000;  // a connection that sends no request in time
constexpr size_t kMaxRequestHead = 16 * 1024;
// Connections read at once; a browser opens a few it may never use. More wait to be accepted.
constexpr size_t kMaxOpenConnections = 8;

// Text fit for an address or a header line: not empty, no controls, no spaces.
bool Clean(const std::string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
  });
}

}  // namespace

struct LoopbackListener::State {
  std::string redirectPath;
  std::string authorizationAddress;
  std::string expectedState;
  uint32_t lifetimeMs = 0;
  LoopbackSocket listener = kNoLoopbackSocket;
  uint16_t port = 0;
  std::atomic<bool> closing{false};
  ThreadHandle thread;

  mutable std::mutex mutex;
  bool ended = false;
  std::optional<std::string> redirect;

  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::string AuthorizationAddress() const {
    std::lock_guard<std::mutex> lock(mutex);
    return authorizationAddress;
  }
  // A connection accepted, and the part of its request head received so far.
  struct Open {
    LoopbackSocket socket = kNoLoopbackSocket;
    std::string head;
    Clock::time_point deadline;
  };

  void Serve();
  // Waits up to waitMs for a connection or for bytes on an open one and takes them; true when
  // they completed the sign-in's redirect.
  bool ServeNext(std::vector<Open>& open, uint32_t waitMs);
  // The bytes that arrived on open[index]; true when they completed the sign-in's redirect.
  bool Receive(std::vector<Open>& open, size_t index);
  bool Answer(LoopbackSocket connection, const std::string& head);  // true: the redirect, kept
  void End(std::optional<std::string> kept) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!ended) redirect = std::move(kept);
    ended = true;
  }
};

void LoopbackListener::State::Serve() {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(lifetimeMs);
  std::vector<Open> open;
  while (!closing.load()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (ServeNext(open, static_cast<uint32_t>(std::min<int64_t>(left.count(), kPollMs)))) break;
  }
  for (const Open& connection : open) CloseLoopbackConnection(connection.socket);
  CloseLoopbackListener(listener);  // nothing more is taken from here on
  listener = kNoLoopbackSocket;
  End(std::nullopt);
}

bool LoopbackListener::State::ServeNext(std::vector<Open>& open, uint32_t waitMs) {
  // Connections that sent no whole request in time are given up: a browser's spare ones, or a
  // request cut short (answered as the bad request it is).
  const Clock::time_point now = Clock::now();
  std::erase_if(open, [this, now](const Open& connection) {
    if (connection.deadline > now) return false;
    if (!connection.head.empty()) Answer(connection.socket, connection.head);
    CloseLoopbackConnection(connection.socket);
    return true;
  });
  std::vector<LoopbackSocket> watched;
  for (const Open& connection : open) watched.push_back(connection.socket);
  if (open.size() < kMaxOpenConnections) watched.push_back(listener);
  const int ready = FirstReadable(watched.data(), watched.size(), waitMs);
  if (ready < 0) return false;
  if (static_cast<size_t>(ready) < open.size()) return Receive(open, static_cast<size_t>(ready));
  const LoopbackSocket accepted = AcceptLoopbackConnection(listener, 0);
  if (accepted != kNoLoopbackSocket)
    open.push_back({accepted, "", Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs)});
  return false;
}

bool LoopbackListener::State::Receive(std::vector<Open>& open, size_t index) {
  Open& connection = open[index];
  char buffer[4096];
  const int got = ReceiveFromLoopback(connection.socket, buffer, sizeof buffer, 0);
  if (got > 0) connection.head.append(buffer, static_cast<size_t>(got));
  const bool whole = connection.head.find("\r\n\r\n") != std::string::npos;
  if (got > 0 && !whole && connection.head.size() <= kMaxRequestHead) return false;
  // The head is complete, too long, or the peer stopped sending before its end (or the
  // connection failed: it would stay readable, and is given up).
  const bool kept =
      got >= 0 && !connection.head.empty() && Answer(connection.socket, connection.head);
  CloseLoopbackConnection(connection.socket);
  open.erase(open.begin() + static_cast<std::ptrdiff_t>(index));
  return kept;
}

bool LoopbackListener::State::Answer(LoopbackSocket connection, const std::string& head) {
  const LoopbackRequest request = ParseRequestLine(head);
  if (!request.valid || head.find("\r\n\r\n") == std::string::npos) {
    SendToLoopback(connection, PageAnswer(400, "Bad Request", "Bad request"));
  } else if (request.path != kStartPath && request.path != redirectPath) {
    SendToLoopback(connection, PageAnswer(404, "Not Found", "Not found"));
  } else if (request.method != "GET") {
    SendToLoopback(connection,
                   PageAnswer(405, "Method Not Allowed", "Method not allowed", "Allow: GET\r\n"));
  } else if (request.path == kStartPath) {
    SendToLoopback(connection, RedirectAnswer(AuthorizationAddress()));
  } else {
    const std::optional<std::string> state = QueryValue(request.query, "state");
    if (!state || !SignInStateMatches(expectedState, *state)) {
      // Not an answer to this sign-in: refused, and the sign-in goes on waiting.
      SendToLoopback(connection, PageAnswer(400, "Bad Request", "Sign-in refused"));
      return false;
    }
    const std::optional<std::string> code = QueryValue(request.query, "code");
    const bool signedIn = code && !code->empty();
    SendToLoopback(connection, signedIn
                                   ? PageAnswer(200, "OK", "Signed in: you can close this window")
                                   : PageAnswer(200, "OK", "Sign-in refused"));
    End(Origin() + request.path + "?" + request.query);
    return true;
  }
  return false;
}

LoopbackListener::LoopbackListener() : state(std::make_unique<State>()) {}

LoopbackListener::~LoopbackListener() { Close(); }

bool LoopbackListener::Start(const std::string& redirectPath,
                             const std::string& authorizationAddress,
                             const std::string& expectedState, uint32_t lifetimeMs) {
  if (!Clean(authorizationAddress)) return false;
  return Start(
      redirectPath, [&](const std::string&) { return authorizationAddress; }, expectedState,
      lifetimeMs);
}

bool LoopbackListener::Start(
    const std::string& redirectPath,
    const std::function<std::string(const std::string& redirectAddress)>& authorizationFor,
    const std::string& expectedState, uint32_t lifetimeMs) {
  if (state->thread.Started() || !Clean(redirectPath) || redirectPath[0] != '/' ||
      redirectPath.find_first_of("?#") != std::string::npos || redirectPath == kStartPath ||
      !Clean(expectedState))
    return false;
  state->redirectPath = redirectPath;
  state->expectedState = expectedState;
  state->lifetimeMs = lifetimeMs;
  state->listener = OpenLoopbackListener(&state->port);
  if (state->listener == kNoLoopbackSocket) return false;
  state->authorizationAddress = authorizationFor(RedirectAddress());
  uint32_t threadId = 0;
  State* serving = state.get();
  if (!Clean(state->authorizationAddress) || !state->thread.Start(
                                                 [serving]() -> uint32_t {
                                                   serving->Serve();
                                                   return 0;
                                                 },
                                                 threadId)) {
    CloseLoopbackListener(state->listener);
    state->listener = kNoLoopbackSocket;
    state->port = 0;
    return false;
  }
  return true;
}

bool LoopbackListener::SetAuthorizationAddress(const std::string& authorizationAddress) {
  if (!Clean(authorizationAddress)) return false;
  std::lock_guard<std::mutex> lock(state->mutex);
  state->authorizationAddress = authorizationAddress;
  return true;
}

uint16_t LoopbackListener::Port() const { return state->port; }

std::string LoopbackListener::StartAddress() const { return state->Origin() + kStartPath; }

std::string LoopbackListener::RedirectAddress() const {
  return state->Origin() + state->redirectPath;
}

bool LoopbackListener::Ended() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->ended;
}

std::optional<std::string> LoopbackListener::Redirect() const {
  std::lock_guard<std::mutex> lock(state->mutex);
  return state->redirect;
}

void LoopbackListener::Close() {
  state->closing.store(true);
  if (state->thread.Started()) state->thread.Join();
  state->End(std::nullopt);
}

}  // namespace onlineupload::platform
