// peak_memory.h - how far this process's resident memory rose at its peak during a stretch of a
// test (Linux: the kernel's high-water mark, reset at the start).
#pragma once

#include <cstdint>
#include <optional>

namespace onlineupload::testing {

class PeakMemoryWatch {
 public:
  PeakMemoryWatch();  // resets the high-water mark to the present resident size
  // Bytes by which the peak exceeded the resident size at the start; nullopt where the system
  // cannot tell (no /proc, or a kernel that cannot reset the mark).
  std::optional<uint64_t> PeakGrowth() const;

 private:
  std::optional<uint64_t> startResident;
};

}  // namespace onlineupload::testing
