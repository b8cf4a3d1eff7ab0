// clock.cpp - the system's millisecond tick count and the C runtime's calendar time.
#include "platform/clock.h"

#include <windows.h>

#include <ctime>

namespace onlineupload::platform {

uint32_t TickCountMs() { return ::GetTickCount(); }

int64_t UnixSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace onlineupload::platform
