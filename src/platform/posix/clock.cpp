// clock.cpp - the millisecond uptime counter and calendar time from the POSIX clocks.
#include "platform/clock.h"

#include <time.h>

#include <atomic>

namespace onlineupload::platform {
namespace {

std::atomic<bool> calendarFixed{false};
std::atomic<int64_t> fixedSeconds{0};

}  // namespace

uint32_t TickCountMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(milliseconds);  // wraps like the Windows tick count
}

int64_t UnixSeconds() {
  if (calendarFixed.load()) return fixedSeconds.load();
  return static_cast<int64_t>(time(nullptr));
}

void FixUnixSeconds(int64_t seconds) {
  fixedSeconds.store(seconds);
  calendarFixed.store(true);
}

void ReleaseUnixSeconds() { calendarFixed.store(false); }

}  // namespace onlineupload::platform
