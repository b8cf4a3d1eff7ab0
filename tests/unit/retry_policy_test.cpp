// retry_policy_test.cpp - the waits between tries and the setting that caps the tries, read from
// the environment as the process has it at the moment (on Windows, as a host set it at run time).
#include "net/retry_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scoped_variable.h"

namespace onlineupload {
namespace {

TEST(RetryPolicyTest, WaitsDoubleFromOneSecondUpToAMinute) {
  RetryPolicy policy;
  policy.jitter = [](uint32_t) { return 0u; };
  std::vector<uint32_t> waits;
  for (uint32_t failure = 1; failure <= 9; ++failure)
    waits.push_back(policy.WaitAfter(failure, {}));
  EXPECT_EQ(waits,
            (std::vector<uint32_t>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
}

TEST(RetryPolicyTest, JitterAddsUpToAQuarterAndTheServicesWaitWins) {
  RetryPolicy policy;
  for (int draw = 0; draw < 50; ++draw) {
    const uint32_t wait = policy.WaitAfter(3, {});
    EXPECT_GE(wait, 4000u);
    EXPECT_LE(wait, 5000u);
  }
  EXPECT_EQ(policy.WaitAfter(3, 7000u), 7000u);
  EXPECT_EQ(policy.WaitAfter(1, 0u), 0u);
}

TEST(RetryPolicyTest, TriesComeFromTheSettingWhenItIsANumber) {
  const struct {
    std::optional<std::string> value;
    uint32_t tries;
  } cases[] = {{std::nullopt, 8}, {"3", 3}, {"1", 1}, {"0", 8}, {"-2", 8}, {"x", 8}, {"", 8}};
  for (const auto& c : cases) {
    const testing::ScopedVariable setting("ONLINEUPLOAD_UPLOAD_TRIES", c.value);
    EXPECT_EQ(RetryPolicy::FromSettings().tries, c.tries) << c.value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace onlineupload
