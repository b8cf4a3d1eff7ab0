// transfer_estimate_test.cpp - block-size adaptation and time-left figures of a streamed file.
#include "net/transfer_estimate.h"

#include <gtest/gtest.h>

#include "net/multipart_poster.h"

namespace onlineupload {
namespace {

TEST(TransferEstimateTest, BlockSizeGrowsOnFastWritesAndShrinksOnSlowOnesWithinItsBounds) {
  constexpr uint32_t kMin = MultipartPoster::kMinBlockSize;
  constexpr uint32_t kMax = MultipartPoster::kMaxBlockSize;
  ASSERT_EQ(kMin, 32768u);
  ASSERT_EQ(kMax, 16777216u);
  const struct {
    uint32_t blockSize, milliseconds, expected;
  } cases[] = {
      {32768, 0, 65536},         {32768, 499, 65536},       {8388608, 100, 16777216},
      {16777216, 0, 16777216},   {32768, 500, 32768},       {1048576, 1250, 1048576},
      {1048576, 1251, 524288},   {65536, 5000, 32768},      {32768, 60000, 32768},
      {16777216, 2000, 8388608}, {16777216, 800, 16777216},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AdaptBlockSize(c.blockSize, c.milliseconds, kMin, kMax), c.expected)
        << c.blockSize << " bytes in " << c.milliseconds << " ms";
  }
}

TEST(TransferEstimateTest, TicksAreHalfSecondsAndTimeLeftRoundsDown) {
  EXPECT_EQ(TickFromMilliseconds(499), 0u);
  EXPECT_EQ(TickFromMilliseconds(500), 1u);
  EXPECT_EQ(TickFromMilliseconds(4294967295u), 8589934u);
  EXPECT_EQ(TicksLeft(160000, 1000), 160u);
  EXPECT_EQ(TicksLeft(160999, 1000), 160u);
  EXPECT_EQ(TicksLeft(999, 1000), 0u);
  EXPECT_EQ(TicksLeft(5000, 0), 0u) << "a zero rate divides nothing";
}

}  // namespace
}  // namespace onlineupload
