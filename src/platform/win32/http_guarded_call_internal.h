// http_guarded_call_internal.h - a WinINet call that opens the connection, run where its caller
// can give it up: on cancellation, or when the connection stands and nothing moves for the stall
// time before the request goes out (Wine's TLS handshake takes no time-out at all).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "platform/win32/http_status_relay_internal.h"

namespace onlineupload::platform {

struct CallGuard {
  uint32_t stallTimeoutMs = 0;
  HANDLE cancelled = nullptr;  // an event set when the exchange is given up
};

// Runs call on a thread of its own while this thread hands over the relay's notifications and
// watches guard. True when call succeeded. False with the last error set: call's own, 12017 when
// cancelled, 12002 when stalled; given up tells the two last, and call, which may still run,
// must then hold nothing of the caller's.
bool RunGuardedCall(std::function<BOOL()> call, StatusRelay& relay, const CallGuard& guard,
                    bool& givenUp);

}  // namespace onlineupload::platform
