// fill_alignment_test.cpp - the length of each file read into a send buffer: one short read where
// the copy distance is not a whole number of units, then full reads.
#include "net/fill_alignment.h"

#include <gtest/gtest.h>

namespace onlineupload {
namespace {

TEST(FillAlignmentTest, OneShortReadMovesTheFollowingReadsToAWholeDistance) {
  constexpr uintptr_t kPage = 0x7f3a12345000;
  constexpr uint64_t kFiveGib = 5ull << 30;
  const struct {
    const char* name;
    uintptr_t buffer;
    uint64_t position;
    uint32_t wanted;
    bool lastShortened;
    uint32_t expected;
  } cases[] = {
      {"page-aligned buffer, page-aligned position", kPage, 0, 262144, false, 262144},
      {"buffer 16 bytes into its page, position 0", kPage + 16, 0, 262144, false, 16},
      {"the read after it", kPage + 16, 16, 262144, false, 262144},
      {"position 1 byte ahead of the buffer", kPage, 1, 65536, false, 63},
      {"odd buffer, odd position, whole distance", kPage + 3, 4096 * 7 + 3, 1000, false, 1000},
      {"whole distance far past 4 GiB", kPage + 40, kFiveGib + 40, 262144, false, 262144},
      {"past 4 GiB, 8 bytes short", kPage + 40, kFiveGib + 32, 262144, false, 8},
      {"a read no longer than the shortfall", kPage + 48, 0, 40, false, 40},
      {"a read exactly the shortfall", kPage + 48, 0, 48, false, 48},
      {"the last read was already shortened", kPage + 16, 0, 262144, true, 262144},
      {"nothing wanted", kPage + 16, 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AlignedFillLength(c.buffer, c.position, c.wanted, c.lastShortened), c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace onlineupload
