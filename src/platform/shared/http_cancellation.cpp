// http_cancellation.cpp - giving up exchanges from another thread: a flag and the backends' wakes.
#include <algorithm>

#include "platform/http.h"

namespace onlineupload::platform {

// The wakes run under the lock, so none runs once its subscriber has unsubscribed.
void HttpCancellation::Cancel() {
  std::lock_guard<std::mutex> lock(mutex);
  if (cancelled.exchange(true)) return;
  for (auto& [subscription, wake] : wakes) wake();
}

bool HttpCancellation::Cancelled() const { return cancelled.load(); }

HttpCancellation::Subscription HttpCancellation::Subscribe(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex);
  const Subscription subscription = nextSubscription++;
  if (cancelled.load()) wake();
  wakes.emplace_back(subscription, std::move(wake));
  return subscription;
}

void HttpCancellation::Unsubscribe(Subscription subscription) {
  std::lock_guard<std::mutex> lock(mutex);
  wakes.erase(std::remove_if(wakes.begin(), wakes.end(),
                             [subscription](const auto& entry) {
                               return entry.first == subscription;
                             }),
              wakes.end());
}

}  // namespace onlineupload::platform
