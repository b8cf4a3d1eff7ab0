// http_callback_internal.h - WinINet's status notifications as the layer's transport events.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace onlineupload::platform {

// One event for the layer's callback, with the storage its info pointer points into.
struct StatusEvent {
  bool known = false;  // false: a notification the layer has no event for
  uint32_t event = 0;
  std::string text;  // host name or address, narrow
  uint32_t count = 0;
  enum class Info { kNone, kText, kCount } info = Info::kNone;

  const void* InfoPointer() const {
    if (info == Info::kText) return text.c_str();
    if (info == Info::kCount) return &count;
    return nullptr;
  }
};

// The event for WinINet's status number and its information block of infoLength bytes (0 when
// the length is not known).
StatusEvent TranslateStatus(DWORD status, const void* info, DWORD infoLength);

// ONLINEUPLOAD_STALL_TIMEOUT_MS: how long a send or receive may go without progress (default
// 60000), read at each request.
uint32_t ReadStallTimeoutMs();

}  // namespace onlineupload::platform
