// status.h - the 32-bit result codes used throughout the library, below every layer that reports one.
#pragma once

#include <cstdint>

namespace onlineupload {

inline constexpr int32_t kStatusOk = 0;
inline constexpr int32_t kStatusNothingToDo = 1;
inline constexpr int32_t kStatusFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kStatusInvalidArg = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kStatusCancelled = static_cast<int32_t>(0x80040301u);

inline constexpr int32_t kFlagTrue = 1;
inline constexpr int32_t kFlagFalse = 0;

}  // namespace onlineupload
