// stall_timeout.cpp - parses the stall time-out setting.
#include "platform/shared/stall_timeout_internal.h"

namespace onlineupload::platform {

uint32_t ParseStallTimeout(std::string_view text) {
  if (text.empty() || text.size() > 9) return kDefaultStallTimeoutMs;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kDefaultStallTimeoutMs;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value == 0 ? kDefaultStallTimeoutMs : value;
}

}  // namespace onlineupload::platform
