// retry_policy.cpp - how often and after what waits a resumable upload tries again.
#include "net/retry_policy.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace onlineupload {
namespace {

uint32_t RandomShare(uint32_t waitMs) {
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  return std::uniform_int_distribution<uint32_t>(0, waitMs / 4)(generator);
}

std::optional<uint32_t> TriesSetting() {
  const std::optional<std::string> text = platform::EnvironmentValue("ONLINEUPLOAD_UPLOAD_TRIES");
  if (!text) return std::nullopt;
  const std::string_view value(*text);
  if (value.empty() || value.size() > 4) return std::nullopt;
  uint32_t tries = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    tries = tries * 10 + static_cast<uint32_t>(c - '0');
  }
  if (tries == 0) return std::nullopt;
  return tries;
}

}  // namespace

RetryPolicy RetryPolicy::FromSettings() {
  RetryPolicy policy;
  policy.tries = TriesSetting().value_or(kDefaultTries);
  return policy;
}

uint32_t RetryPolicy::WaitAfter(uint32_t failure, std::optional<uint32_t> serviceWaitMs) const {
  if (serviceWaitMs) return *serviceWaitMs;
  uint64_t wait = firstWaitMs;
  for (uint32_t i = 1; i < failure && wait < longestWaitMs; ++i) wait *= 2;
  const uint32_t base = static_cast<uint32_t>(std::min<uint64_t>(wait, longestWaitMs));
  return base + (jitter ? jitter(base) : RandomShare(base));
}

}  // namespace onlineupload
