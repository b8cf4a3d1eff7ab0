// request_log.h - every request a server received, in arrival order, with waiting (thread-safe).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

class RequestLog {
 public:
  void Add(const Request& request);
  std::vector<Request> All() const;
  void Clear();
  // Waits up to timeoutMs until at least n requests are recorded.
  bool WaitFor(size_t n, uint32_t timeoutMs) const;

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable added;
  std::vector<Request> requests;
};

}  // namespace onlineupload::sandbox
