// loopback_listener.h - the end of a sign-in in the system browser: a small HTTP server on
// 127.0.0.1 that sends the browser on to the service's authorization page and keeps the redirect
// the service sends it back with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace onlineupload::platform {

inline constexpr uint32_t kSignInListenerLifetimeMs = 10 * 60 * 1000;

// Binds 127.0.0.1 only (never another address, never IPv6), on a port the system picks. It takes
// GET requests for its two paths and answers everything else with an error page:
// - /sign-in (the start address): 302 to the authorization address;
// - the redirect path: a redirect whose state query parameter is not the expected one (or has
//   none) is answered "Sign-in refused" and not kept; the first one whose state matches is kept,
//   answered "Signed in: you can close this window" when it carries a code ("Sign-in refused"
//   otherwise: the service's own refusal), and the listener closes.
// It also closes when its lifetime runs out, and on Close or destruction (within 100 ms).
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // redirectPath starts with "/" and carries no query ("/" for Google's loopback form). False,
  // and nothing listening, when no socket could be bound, the listener was started before, or
  // an argument holds characters an address or a header line may not (controls, spaces).
  bool Start(const std::string& redirectPath, const std::string& authorizationAddress,
             const std::string& expectedState, uint32_t lifetimeMs = kSignInListenerLifetimeMs);
  // The same where the authorization address names the redirect address (with the port the
  // system picked): authorizationFor receives RedirectAddress() once the socket is bound.
  bool Start(const std::string& redirectPath,
             const std::function<std::string(const std::string& redirectAddress)>& authorizationFor,
             const std::string& expectedState, uint32_t lifetimeMs = kSignInListenerLifetimeMs);

  // Replaces the address the start address sends the browser to: one that names
  // RedirectAddress() can only be written once Start has bound the port. False, and the
  // address unchanged, for text Start would refuse.
  bool SetAuthorizationAddress(const std::string& authorizationAddress);

  uint16_t Port() const;                // 0 before a successful Start
  std::string StartAddress() const;     // http://127.0.0.1:PORT/sign-in
  std::string RedirectAddress() const;  // http://127.0.0.1:PORT + the redirect path
  // The sign-in has ended: a redirect was kept, the lifetime ran out, or Close was called.
  bool Ended() const;
  // The redirect kept, as a whole address (RedirectAddress, then "?" and its query); nothing
  // while waiting and when it ended without one.
  std::optional<std::string> Redirect() const;
  // Stops listening and waits for the serving thread; later calls do nothing.
  void Close();

  struct State;

 private:
  std::unique_ptr<State> state;
};

}  // namespace onlineupload::platform
