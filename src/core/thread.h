// thread.h - a background thread object whose Run result becomes the thread's exit code.
#pragma once

#include <cstdint>

#include "platform/thread.h"

namespace onlineupload {

class Thread {
 public:
  Thread() = default;
  virtual ~Thread() = default;  // joins a thread that still runs (platform::ThreadHandle)
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  virtual int32_t Run() = 0;

 protected:
  // Starts Run on a new thread; false when none could be created.
  bool StartThread();
  // Waits without time limit; the exit code, or failure when no thread was ever started.
  int32_t WaitThread(int32_t notStarted);

  platform::ThreadHandle handle;
  uint32_t threadId = 0;
};

}  // namespace onlineupload
