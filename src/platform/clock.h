// clock.h - the millisecond uptime counter and calendar time.
#pragma once

#include <cstdint>

namespace onlineupload::platform {

// Milliseconds since an arbitrary start; 32 bits, wraps after about 49.7 days.
uint32_t TickCountMs();

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t UnixSeconds();

}  // namespace onlineupload::platform
