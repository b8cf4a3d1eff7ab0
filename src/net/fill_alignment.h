// fill_alignment.h - how much of a file to read into a send buffer so that the reads after it
// copy at a distance that memory copies take at full speed.
#pragma once

#include <cstdint>

namespace onlineupload {

// On some processors a copy whose destination lies 1 to 63 bytes ahead of its source, counted
// modulo 4 KiB, runs many times slower; whole multiples of this are fast.
inline constexpr uint32_t kCopyDistanceUnit = 64;

// The bytes to read now of the wanted ones, from filePosition into the buffer at bufferAddress.
// A read from the page cache copies at distance (buffer - position); when that is not a whole
// number of units, a short read of the shortfall makes it one for the next read into the same
// buffer. At most every other read is shortened, so a buffer that moves every time still gets
// full reads, and a read no longer than the shortfall is not shortened.
inline uint32_t AlignedFillLength(uintptr_t bufferAddress, uint64_t filePosition, uint32_t wanted,
                                  bool lastReadShortened) {
  const uint32_t shortfall =
      static_cast<uint32_t>((bufferAddress - filePosition) % kCopyDistanceUnit);
  if (shortfall == 0 || lastReadShortened || wanted <= shortfall) return wanted;
  return shortfall;
}

}  // namespace onlineupload
