// thread.cpp - a background thread object whose Run result becomes the thread's exit code.
#include "core/thread.h"

namespace onlineupload {

bool Thread::StartThread() {
  return handle.Start([this] { return static_cast<uint32_t>(Run()); }, threadId);
}

int32_t Thread::WaitThread(int32_t notStarted) {
  if (!handle.Started()) return notStarted;
  return static_cast<int32_t>(handle.Join());
}

}  // namespace onlineupload
