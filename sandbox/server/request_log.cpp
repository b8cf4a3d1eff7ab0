// request_log.cpp - every request a server received, in arrival order, with waiting (thread-safe).
#include "sandbox/server/request_log.h"

#include <chrono>

namespace onlineupload::sandbox {

void RequestLog::Add(const Request& request) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(request);
  }
  added.notify_all();
}

std::vector<Request> RequestLog::All() const {
  std::lock_guard<std::mutex> lock(mutex);
  return requests;
}

void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  requests.clear();
}

bool RequestLog::WaitFor(size_t n, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex);
  return added.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [&] { return requests.size() >= n; });
}

}  // namespace onlineupload::sandbox
