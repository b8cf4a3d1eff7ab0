// connection_slots.cpp - the connections a server serves at once, each on a thread of its own: a
// cap on their number, and under pressure the connection idle the longest gives its place up.
#include "sandbox/server/connection_slots.h"

#include <chrono>
#include <system_error>

namespace onlineupload::sandbox {
namespace {

// A connection gives its place up only after waiting this long: a client that has just connected
// is still sending its handshake or first request.
constexpr int64_t kReclaimAfterMs = 500;
// Tries to start a thread for one connection, each after an idle one gave its place up.
constexpr int kThreadStartTries = 3;
constexpr auto kLookAgain = std::chrono::milliseconds(100);
constexpr auto kThreadGivenBack = std::chrono::milliseconds(500);

}  // namespace

int64_t IdleClockNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ConnectionSlots::ConnectionSlots(unsigned cap, ThreadStarter starter)
    : cap(cap), starter(std::move(starter)) {}

ConnectionSlots::~ConnectionSlots() { EndAll(); }

void ConnectionSlots::ReapFinished() {
  for (auto it = connections.begin(); it != connections.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = connections.erase(it);
    } else {
      ++it;
    }
  }
}

bool ConnectionSlots::EndLongestIdle() {
  const int64_t now = IdleClockNow();
  Connection* longest = nullptr;
  int64_t since = 0;
  for (const auto& connection : connections) {
    const int64_t idle = connection->idle.load();
    if (connection->done || idle == kBusy || now - idle < kReclaimAfterMs) continue;
    if (longest == nullptr || idle < since) {
      longest = connection.get();
      since = idle;
    }
  }
  // Marked busy first, so that it is not chosen twice while it winds down.
  if (longest == nullptr || !longest->idle.compare_exchange_strong(since, kBusy)) return false;
  longest->stream->Shutdown();
  return true;
}

bool ConnectionSlots::WaitForRoom(const std::function<bool()>& stopped,
                                  const std::function<bool()>& clientWaiting) {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    ReapFinished();
    if (stopped()) return false;
    if (cap == 0 || connections.size() < cap) return true;
    if (clientWaiting()) EndLongestIdle();
    ended.wait_for(lock, kLookAgain);
  }
}

bool ConnectionSlots::StartThread(Connection& connection, const Serve& serve) {
  auto run = [this, &connection, serve] {
    serve(*connection.stream, connection.idle);
    connection.stream->Close();
    {
      std::lock_guard<std::mutex> lock(mutex);
      connection.done = true;
    }
    ended.notify_all();
  };
  try {
    connection.thread = starter ? starter(run) : std::thread(run);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool ConnectionSlots::Add(std::unique_ptr<SocketStream> stream, Serve serve) {
  auto connection = std::make_unique<Connection>();
  connection->stream = std::move(stream);
  connection->idle = IdleClockNow();
  std::unique_lock<std::mutex> lock(mutex);
  for (int tries = 1; !StartThread(*connection, serve); ++tries) {
    // No thread to be had (a process or memory limit): one idle connection gives its own back.
    if (tries == kThreadStartTries || !EndLongestIdle()) return false;
    ended.wait_for(lock, kThreadGivenBack);
    ReapFinished();
  }
  connections.push_back(std::move(connection));
  return true;
}

void ConnectionSlots::Wake() {
  {
    // Taken once so that a WaitForRoom between its look at stopped() and its wait hears this.
    std::lock_guard<std::mutex> lock(mutex);
  }
  ended.notify_all();
}

void ConnectionSlots::EndAll() {
  std::list<std::unique_ptr<Connection>> all;
  {
    std::lock_guard<std::mutex> lock(mutex);
    all.swap(connections);
  }
  for (auto& connection : all) connection->stream->Shutdown();
  for (auto& connection : all) connection->thread.join();
}

}  // namespace onlineupload::sandbox
