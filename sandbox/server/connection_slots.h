// connection_slots.h - the connections a server serves at once, each on a thread of its own: a
// cap on their number, and under pressure (the cap reached with a client waiting, or no thread to
// be had) the connection idle the longest gives its place up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "sandbox/server/socket_stream.h"

namespace onlineupload::sandbox {

// Steady-clock milliseconds since the connection began to wait for a request with nothing of it
// received (a TLS handshake counts as such a wait); kBusy while one is under way.
using IdleSince = std::atomic<int64_t>;
inline constexpr int64_t kBusy = -1;
int64_t IdleClockNow();

class ConnectionSlots {
 public:
  // Starts a thread running its argument; throws std::system_error when none can be had.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;
  // Serves one connection; idle is kept up to date while it waits between requests.
  using Serve = std::function<void(SocketStream& stream, IdleSince& idle)>;

  // cap 0: no cap; an empty starter: std::thread.
  ConnectionSlots(unsigned cap, ThreadStarter starter);
  ~ConnectionSlots();  // EndAll
  ConnectionSlots(const ConnectionSlots&) = delete;
  ConnectionSlots& operator=(const ConnectionSlots&) = delete;

  // Until a connection may be added: true then, false once stopped() (looked at every tenth of
  // a second and after Wake). While full, each time clientWaiting() says a client waits to be
  // accepted, the connection idle the longest is ended.
  bool WaitForRoom(const std::function<bool()>& stopped,
                   const std::function<bool()>& clientWaiting);
  // Serves stream on a new thread; when no thread can be had, idle connections give their places
  // up for a few tries. False when it stays without one (the stream is closed then).
  bool Add(std::unique_ptr<SocketStream> stream, Serve serve);
  void Wake();    // WaitForRoom looks at stopped() again
  void EndAll();  // shuts every connection down and joins its thread

 private:
  struct Connection {
    std::unique_ptr<SocketStream> stream;
    std::thread thread;
    bool done = false;  // under mutex
    IdleSince idle{kBusy};
  };

  void ReapFinished();    // with mutex held
  bool EndLongestIdle();  // with mutex held; false when none has been idle long enough
  bool StartThread(Connection& connection, const Serve& serve);  // with mutex held

  const unsigned cap;
  const ThreadStarter starter;
  std::mutex mutex;
  std::condition_variable ended;
  std::list<std::unique_ptr<Connection>> connections;
};

}  // namespace onlineupload::sandbox
