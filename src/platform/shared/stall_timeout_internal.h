// stall_timeout_internal.h - the text of the stall time-out setting as milliseconds, read alike by
// both backends.
#pragma once

#include <cstdint>
#include <string_view>

namespace onlineupload::platform {

inline constexpr uint32_t kDefaultStallTimeoutMs = 60000;

// A positive number of milliseconds of at most 9 digits (so it fits its 32 bits), or the default
// when text is empty or not such a number.
uint32_t ParseStallTimeout(std::string_view text);

}  // namespace onlineupload::platform
