// guarded_buffer.h - an out-buffer followed by a guard region, so a write past its capacity shows.
#pragma once

#include <cstddef>
#include <vector>

namespace onlineupload::testing {

// capacity units the code under test may write, then guard units it must leave alone; all of
// them start as fill.
template <typename Unit>
class GuardedBuffer {
 public:
  static constexpr size_t kGuardUnits = 16;

  GuardedBuffer(size_t capacity, Unit fill)
      : units(capacity + kGuardUnits, fill), capacity(capacity), fill(fill) {}

  Unit* Data() { return units.data(); }
  const Unit& operator[](size_t index) const { return units.at(index); }

  // True when no unit after the capacity was written.
  bool GuardIntact() const {
    for (size_t i = capacity; i < units.size(); ++i) {
      if (units[i] != fill) return false;
    }
    return true;
  }

 private:
  std::vector<Unit> units;
  size_t capacity;
  Unit fill;
};

}  // namespace onlineupload::testing
