// fault_table.cpp - faults waiting for requests on a path prefix, used oldest first (thread-safe).
#include "sandbox/server/fault_table.h"

#include <utility>

namespace onlineupload::sandbox {

// Keeps faults in the order they were added and hands out the first that fits a request's scope
// and path. One mutex guards the list, so tests can add faults while connection threads take them.
void FaultTable::Add(std::string scope, std::string pathPrefix, Fault fault, unsigned count) {
  std::lock_guard<std::mutex> lock(mutex);
  entries.push_back({std::move(scope), std::move(pathPrefix), std::move(fault), count});
}

std::optional<Fault> FaultTable::Take(std::string_view scope, std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (!it->scope.empty() && it->scope != scope) continue;
    if (path.substr(0, it->pathPrefix.size()) != it->pathPrefix) continue;
    Fault fault = it->fault;
    // 0 means unlimited and must not be decremented, as it would wrap around.
    if (it->usesLeft != 0 && --it->usesLeft == 0) entries.erase(it);
    return fault;
  }
  return std::nullopt;
}

void FaultTable::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  entries.clear();
}

}  // namespace onlineupload::sandbox
