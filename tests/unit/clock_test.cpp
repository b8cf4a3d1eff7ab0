// clock_test.cpp - the millisecond counter moves with real time; calendar seconds are Unix time.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace onlineupload::platform {
namespace {

TEST(ClockTest, TickCountAdvancesAtLeastAsMuchAsASleep) {
  uint32_t before = TickCountMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  uint32_t elapsed = TickCountMs() - before;  // unsigned difference survives a wrap
  EXPECT_GE(elapsed, 30u);
}

TEST(ClockTest, UnixSecondsMatchTheSystemClock) {
  int64_t expected = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  int64_t seconds = UnixSeconds();
  // time() reads a coarse clock that may trail the precise one by up to a tick.
  EXPECT_GE(seconds, expected - 1);
  EXPECT_LE(seconds, expected + 2);
}

}  // namespace
}  // namespace onlineupload::platform
