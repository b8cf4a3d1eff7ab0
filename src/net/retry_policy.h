// retry_policy.h - how often and after what waits a resumable upload tries again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace onlineupload {

struct RetryPolicy {
  static constexpr uint32_t kDefaultTries = 8;

  uint32_t tries = kDefaultTries;  // failed tries after which the upload ends
  uint32_t firstWaitMs = 1000;     // doubling after every failure ...
  uint32_t longestWaitMs = 60000;  // ... up to this
  // Milliseconds added to a wait of the given length so that clients do not come back in step;
  // unset: a random share of up to a quarter of it.
  std::function<uint32_t(uint32_t waitMs)> jitter;

  // The built-in policy with ONLINEUPLOAD_UPLOAD_TRIES (a number from 1 on) when it is set.
  static RetryPolicy FromSettings();

  // The wait after the failure-th failure (1 = the first): the service's own wait when it named
  // one, else the doubling wait plus its jitter.
  uint32_t WaitAfter(uint32_t failure, std::optional<uint32_t> serviceWaitMs) const;
};

}  // namespace onlineupload
