// thread.cpp - ThreadHandle over std::thread, with the body's exit code kept after the join.
#include "platform/thread.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace onlineupload::platform {
namespace {

// What a body that throws leaves as its exit code: E_FAIL, as a failed upload reports.
constexpr uint32_t kExitCodeOnException = 0x80004005u;

std::atomic<uint32_t> nextThreadId{1};

uint32_t DrawThreadId() {
  uint32_t id = nextThreadId.fetch_add(1, std::memory_order_relaxed);
  // 0 means "no thread" to callers; skip it when the counter wraps.
  return id != 0 ? id : nextThreadId.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// What the running body writes; shared with the thread so that a thread left detached (see the
// destructor) never writes into freed memory.
struct Outcome {
  std::atomic<bool> running{false};
  std::atomic<uint32_t> exitCode{0};
  // Held while the handle stores its thread: the body starts once the handle is complete, so
  // that it may ask the handle about itself (a body releasing its own owner).
  std::mutex startGate;
};

struct ThreadHandle::State {
  std::thread thread;
  std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
  bool started = false;  // stays true after the join, so the exit code can be read again

  bool OnOwnThread() const { return thread.get_id() == std::this_thread::get_id(); }
};

ThreadHandle::ThreadHandle() : state(std::make_unique<State>()) {}

// A body that destroys its own handle cannot wait for itself; its thread is left to finish alone.
ThreadHandle::~ThreadHandle() {
  if (!state->thread.joinable()) return;
  if (state->OnOwnThread())
    state->thread.detach();
  else
    state->thread.join();
}

bool ThreadHandle::Start(std::function<uint32_t()> body, uint32_t& threadId) {
  if (Started()) return false;  // one handle runs one thread
  threadId = DrawThreadId();
  std::shared_ptr<Outcome> outcome = state->outcome;
  outcome->running.store(true);
  std::unique_lock<std::mutex> gate(outcome->startGate);
  state->started = true;
  bool started = true;
  try {
    state->thread = std::thread([outcome, body = std::move(body)]() {
      { std::lock_guard<std::mutex> handleComplete(outcome->startGate); }
      uint32_t exitCode = kExitCodeOnException;
      try {
        exitCode = body();
      } catch (...) {
      }
      outcome->exitCode.store(exitCode);
      outcome->running.store(false);
    });
  } catch (const std::system_error&) {
    started = false;
  } catch (const std::bad_alloc&) {
    started = false;
  }
  if (!started) {
    outcome->running.store(false);
    state->started = false;
    threadId = 0;
  }
  return started;
}

bool ThreadHandle::Started() const { return state->started; }

bool ThreadHandle::Running() const { return state->outcome->running.load(); }

// Called from the thread itself there is nothing to wait for without deadlock; the exit code is
// then whatever the body has not yet returned (0).
uint32_t ThreadHandle::Join() {
  if (state->thread.joinable() && !state->OnOwnThread()) state->thread.join();
  return state->outcome->exitCode.load();
}

}  // namespace onlineupload::platform
