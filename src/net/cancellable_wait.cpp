// cancellable_wait.cpp - a pause between tries that the host's cancel and the owner's release end.
#include "net/cancellable_wait.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace onlineupload {
namespace {

constexpr uint32_t kCancelQuestionMs = 100;

// Wakes the waiting thread when the owner gives the upload up.
struct Wakeup {
  std::mutex mutex;
  std::condition_variable signal;
  bool woken = false;
};

}  // namespace

bool WaitUnlessCancelled(PostContext& context, uint32_t milliseconds) {
  auto wakeup = std::make_shared<Wakeup>();
  platform::HttpCancellation::Subscription subscription = 0;
  if (context.abandonment) {
    subscription = context.abandonment->Subscribe([wakeup] {
      std::lock_guard<std::mutex> lock(wakeup->mutex);
      wakeup->woken = true;
      wakeup->signal.notify_all();
    });
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  bool givenUp = context.IsCancelled();
  while (!givenUp && std::chrono::steady_clock::now() < end) {
    const auto slice = std::min(
        end, std::chrono::steady_clock::now() + std::chrono::milliseconds(kCancelQuestionMs));
    {
      std::unique_lock<std::mutex> lock(wakeup->mutex);
      wakeup->signal.wait_until(lock, slice, [&] { return wakeup->woken; });
    }
    givenUp = context.IsCancelled();
  }
  if (context.abandonment) context.abandonment->Unsubscribe(subscription);
  return !givenUp;
}

}  // namespace onlineupload
