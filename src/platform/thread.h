// thread.h - a thread that runs one function and keeps its exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace onlineupload::platform {

class ThreadHandle {
 public:
  ThreadHandle();
  ~ThreadHandle();  // joins a thread that is still running, so it never outlives its owner
  ThreadHandle(const ThreadHandle&) = delete;
  ThreadHandle& operator=(const ThreadHandle&) = delete;

  // Starts body on a new thread; false when no thread could be created. threadId receives a
  // number identifying the thread before body begins.
  bool Start(std::function<uint32_t()> body, uint32_t& threadId);
  bool Started() const;
  bool Running() const;  // started and body has not returned yet
  // Waits without time limit and returns body's result; may be called again afterwards.
  uint32_t Join();

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace onlineupload::platform
