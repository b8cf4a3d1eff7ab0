// clock.h - the millisecond uptime counter and calendar time.
#pragma once

#include <cstdint>

namespace onlineupload::platform {

// Milliseconds since an arbitrary start; 32 bits, wraps after about 49.7 days.
uint32_t TickCountMs();

// Seconds since 1970-01-01 00:00:00 UTC; the fixed value while one is set.
int64_t UnixSeconds();

// Makes UnixSeconds answer seconds in every thread until ReleaseUnixSeconds, so that tests can
// pin what depends on the calendar time.
void FixUnixSeconds(int64_t seconds);
void ReleaseUnixSeconds();

}  // namespace onlineupload::platform
