// peak_memory.cpp - the rise of this process's peak resident memory, from /proc/self.
#include "support/peak_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace onlineupload::testing {
namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
std::optional<uint64_t> StatusValue(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(name.size() + 1));
    uint64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

}  // namespace

PeakMemoryWatch::PeakMemoryWatch() {
  // Writing 5 resets the peak resident size to the present one (Linux 4.0 and later).
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  if (!clear) return;
  const auto resident = StatusValue("VmRSS");
  const auto peak = StatusValue("VmHWM");
  // A mark that did not fall to the present size was not reset.
  if (resident && peak && *peak <= *resident + (1u << 20)) startResident = resident;
}

std::optional<uint64_t> PeakMemoryWatch::PeakGrowth() const {
  const auto peak = StatusValue("VmHWM");
  if (!startResident || !peak) return std::nullopt;
  return *peak > *startResident ? *peak - *startResident : 0;
}

}  // namespace onlineupload::testing
