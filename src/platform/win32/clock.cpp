// clock.cpp - the system's millisecond tick count and the C runtime's calendar time.
#include "platform/clock.h"

#include <windows.h>

#include <atomic>
#include <ctime>

namespace onlineupload::platform {
namespace {

std::atomic<bool> calendarFixed{false};
std::atomic<int64_t> fixedSeconds{0};

}  // namespace

uint32_t TickCountMs() { return ::GetTickCount(); }

int64_t UnixSeconds() {
  if (calendarFixed.load()) return fixedSeconds.load();
  return static_cast<int64_t>(std::time(nullptr));
}

void FixUnixSeconds(int64_t seconds) {
  fixedSeconds.store(seconds);
  calendarFixed.store(true);
}

void ReleaseUnixSeconds() { calendarFixed.store(false); }

}  // namespace onlineupload::platform
