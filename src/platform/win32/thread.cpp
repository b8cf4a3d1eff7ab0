// thread.cpp - ThreadHandle on the C runtime's _beginthreadex: created suspended, then resumed.
#include "platform/thread.h"

#include <process.h>
#include <windows.h>

#include <new>

namespace onlineupload::platform {
namespace {

// What a body that throws leaves as its exit code: E_FAIL, as a failed upload reports.
constexpr uint32_t kExitCodeOnException = 0x80004005u;

using Body = std::function<uint32_t()>;

// The thread owns its body, so a handle destroyed by the body itself frees nothing in use.
unsigned __stdcall RunBody(void* argument) {
  Body* body = static_cast<Body*>(argument);
  uint32_t exitCode = kExitCodeOnException;
  try {
    exitCode = (*body)();
  } catch (...) {
  }
  delete body;
  return exitCode;
}

}  // namespace

struct ThreadHandle::State {
  HANDLE thread = nullptr;
  DWORD threadId = 0;

  bool OnOwnThread() const { return thread != nullptr && ::GetCurrentThreadId() == threadId; }
};

ThreadHandle::ThreadHandle() : state(std::make_unique<State>()) {}

// A body that destroys its own handle cannot wait for itself; its thread finishes alone.
ThreadHandle::~ThreadHandle() {
  if (state->thread == nullptr) return;
  if (!state->OnOwnThread()) ::WaitForSingleObject(state->thread, INFINITE);
  ::CloseHandle(state->thread);
}

bool ThreadHandle::Start(std::function<uint32_t()> body, uint32_t& threadId) {
  if (Started()) return false;  // one handle runs one thread
  Body* owned = new (std::nothrow) Body(std::move(body));
  if (owned == nullptr) {
    threadId = 0;
    return false;
  }
  unsigned id = 0;
  uintptr_t created = ::_beginthreadex(nullptr, 0, RunBody, owned, CREATE_SUSPENDED, &id);
  if (created == 0) {
    delete owned;
    threadId = 0;
    return false;
  }
  state->thread = reinterpret_cast<HANDLE>(created);
  state->threadId = id;
  threadId = id;
  ::ResumeThread(state->thread);
  return true;
}

bool ThreadHandle::Started() const { return state->thread != nullptr; }

bool ThreadHandle::Running() const {
  return state->thread != nullptr && ::WaitForSingleObject(state->thread, 0) == WAIT_TIMEOUT;
}

// Called from the thread itself there is nothing to wait for without deadlock; the exit code is
// then the one the system reports for a running thread's body not yet returned (0).
uint32_t ThreadHandle::Join() {
  if (state->thread == nullptr) return 0;
  if (state->OnOwnThread()) return 0;
  ::WaitForSingleObject(state->thread, INFINITE);
  DWORD exitCode = 0;
  if (!::GetExitCodeThread(state->thread, &exitCode)) return 0;
  return exitCode;
}

}  // namespace onlineupload::platform
