// fault_table.h - faults waiting for requests on a path prefix, used oldest first (thread-safe).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

class FaultTable {
 public:
  // count 0: the fault stays until Clear().
  void Add(std::string scope, std::string pathPrefix, Fault fault, unsigned count);
  // The oldest fault whose scope is empty or equals scope and whose prefix matches path, using
  // up one of its uses.
  std::optional<Fault> Take(std::string_view scope, std::string_view path);
  void Clear();

 private:
  struct Entry {
    std::string scope;
    std::string pathPrefix;
    Fault fault;
    unsigned usesLeft;  // 0: unlimited
  };
  std::mutex mutex;
  std::vector<Entry> entries;
};

}  // namespace onlineupload::sandbox
