// request_inspector.h - what the dashboard's request inspector shows: every request the emulated
// services received, with its answer's status and time, tokens, secrets and signatures masked.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "sandbox/secret_masking.h"
#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

struct InspectedRequest {
  uint64_t number = 0;  // in arrival order, from 1
  int64_t timeMs = 0;   // milliseconds since 1970 when the answer went out
  std::string service;  // the emulated service's name, "sandbox" for the dashboard
  bool secure = false;
  std::string method;
  std::string host;
  std::string target;                // path and query, secrets masked
  int status = 0;                    // 0: no answer went out
  std::vector<HeaderField> headers;  // secrets masked
  std::string bodyStart;  // the first bytes, secrets masked, other bytes than text shown as "."
  uint64_t bodyLength = 0;
};

class RequestInspector {
 public:
  explicit RequestInspector(size_t capacity = 1000) : capacity(capacity) {}
  void Record(const Request& request, int status, const std::string& service);
  std::vector<InspectedRequest> Entries() const;  // oldest first
  uint64_t Count() const;                         // every request recorded so far

 private:
  const size_t capacity;
  mutable std::mutex mutex;
  std::deque<InspectedRequest> entries;
  uint64_t recorded = 0;
};

}  // namespace onlineupload::sandbox
