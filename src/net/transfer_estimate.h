// transfer_estimate.h - rate and time-left figures of a file transfer, counted in half-second ticks.
#pragma once

#include <cstdint>

namespace onlineupload {

inline constexpr uint32_t kMillisecondsPerTick = 500;

inline uint32_t TickFromMilliseconds(uint32_t milliseconds) {
  return milliseconds / kMillisecondsPerTick;
}

// Ticks needed for bytes at rate bytes per tick; a zero rate cannot divide and reports 0.
inline uint32_t TicksLeft(uint64_t bytes, uint32_t rate) {
  return rate == 0 ? 0 : static_cast<uint32_t>(bytes / rate);
}

// The next block size after a write that took the given milliseconds: doubling below half a
// second, halving above a second and a quarter, within [minimum, maximum].
inline uint32_t AdaptBlockSize(uint32_t blockSize, uint32_t writeMilliseconds, uint32_t minimum,
                               uint32_t maximum) {
  if (writeMilliseconds < 500 && blockSize < maximum) return blockSize * 2;
  if (writeMilliseconds > 1250 && blockSize > minimum) return blockSize / 2;
  return blockSize;
}

}  // namespace onlineupload
