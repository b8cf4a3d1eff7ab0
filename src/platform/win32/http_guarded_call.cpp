// http_guarded_call.cpp - the call on a thread that keeps this module loaded while it runs, so
// a call given up may return after the host has let the module go.
#include <memory>
#include <utility>

#include "platform/errors.h"
#include "platform/http.h"
#include "platform/win32/http_guarded_call_internal.h"

namespace onlineupload::platform {
namespace {

// What the call's thread and its caller share; the last of the two to let go frees it.
struct PendingCall {
  std::function<BOOL()> call;
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  BOOL result = FALSE;
  DWORD error = 0;
  HMODULE module = nullptr;
  ~PendingCall() {
    if (done != nullptr) ::CloseHandle(done);
  }
};

DWORD WINAPI RunPendingCall(void* argument) {
  HMODULE module = nullptr;
  {
    std::unique_ptr<std::shared_ptr<PendingCall>> owned(
        static_cast<std::shared_ptr<PendingCall>*>(argument));
    std::shared_ptr<PendingCall> pending = std::move(*owned);
    module = pending->module;
    pending->result = pending->call();
    pending->error = ::GetLastError();
    ::SetEvent(pending->done);
  }
  ::FreeLibraryAndExitThread(module, 0);
  return 0;
}

// Starts the call's thread, which holds a reference to this module until it ends.
bool StartPendingCall(const std::shared_ptr<PendingCall>& pending) {
  if (pending->done == nullptr ||
      !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&RunPendingCall), &pending->module))
    return false;
  auto* argument = new std::shared_ptr<PendingCall>(pending);
  HANDLE thread = ::CreateThread(nullptr, 0, &RunPendingCall, argument, 0, nullptr);
  if (thread == nullptr) {
    delete argument;
    ::FreeLibrary(pending->module);
    return false;
  }
  ::CloseHandle(thread);
  return true;
}

// Where the stall clock stands: held while the name is resolved and the connection is made (the
// connect time-out bounds that), running from the connection until the request goes out (from
// there WinINet's own send and receive time-outs apply).
class StallClock {
 public:
  explicit StallClock(uint32_t limitMs) : limitMs(limitMs) {}

  void Note(uint32_t event) {
    if (event == kEventSendingRequest) sent = true;
    running = !sent && event != kEventResolvingName && event != kEventNameResolved &&
              event != kEventConnectingToServer;
    lastProgressMs = ::GetTickCount64();
  }
  void Start() { lastProgressMs = ::GetTickCount64(); }
  bool Stalled() const { return running && IdleMs() >= limitMs; }
  DWORD WaitMs() const { return running ? static_cast<DWORD>(limitMs - IdleMs()) : INFINITE; }

 private:
  uint64_t IdleMs() const {
    const uint64_t idle = ::GetTickCount64() - lastProgressMs;
    return idle < limitMs ? idle : limitMs;
  }

  uint32_t limitMs;
  uint64_t lastProgressMs = 0;
  bool running = false;
  bool sent = false;
};

void DeliverQueued(StatusRelay& relay, StallClock& clock) {
  for (const StatusEvent& event : relay.TakeQueued()) {
    clock.Note(event.event);
    relay.Deliver(event);
  }
}

// The caller leaves the call behind: its notifications are dropped from now on.
bool GiveUp(StatusRelay& relay, uint32_t error, bool& givenUp) {
  relay.Drop();
  givenUp = true;
  SetLastError(error);
  return false;
}

}  // namespace

bool RunGuardedCall(std::function<BOOL()> call, StatusRelay& relay, const CallGuard& guard,
                    bool& givenUp) {
  givenUp = false;
  auto pending = std::make_shared<PendingCall>();
  pending->call = std::move(call);
  relay.StartQueueing();
  if (!StartPendingCall(pending)) {
    relay.StopQueueing();
    return pending->call() != FALSE;  // no thread to spare: the call runs here, unguarded
  }
  StallClock clock(guard.stallTimeoutMs);
  clock.Start();
  const HANDLE waits[] = {pending->done, guard.cancelled, relay.Queued()};
  for (;;) {
    const DWORD woke = ::WaitForMultipleObjects(3, waits, FALSE, clock.WaitMs());
    if (woke == WAIT_OBJECT_0) break;
    if (woke == WAIT_FAILED) return GiveUp(relay, ::GetLastError(), givenUp);
    DeliverQueued(relay, clock);
    if (woke == WAIT_OBJECT_0 + 1) return GiveUp(relay, kErrorOperationCancelled, givenUp);
    if (clock.Stalled()) return GiveUp(relay, kErrorTimeout, givenUp);
  }
  relay.StopQueueing();
  DeliverQueued(relay, clock);
  ::SetLastError(pending->error);
  return pending->result != FALSE;
}

}  // namespace onlineupload::platform
