// session_endpoints.h - the sandbox's upload session dialects served on a test host: one path
// per dialect, the sessions in one store, completions counted.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "net/upload_session.h"
#include "sandbox/server/http_server.h"
#include "sandbox/sessions/upload_session_store.h"

namespace onlineupload::testing {

class SessionEndpoints {
 public:
  static constexpr const char* kHost = "sessions.test";

  explicit SessionEndpoints(sandbox::UploadSessionStore& store) : store(store) {}

  // A new session for length bytes and its https address on kHost.
  std::string NewSession(SessionDialect dialect, uint64_t length);
  // The path prefix every transfer of dialect's sessions starts with (for faults).
  static std::string PathOf(SessionDialect dialect);
  // The session id at the end of an address NewSession gave.
  static std::string IdOf(const std::string& url);

  sandbox::Response Handle(const sandbox::Request& request);
  sandbox::UploadSessionStore& Store() { return store; }
  int Completions() const { return completions.load(); }

 private:
  sandbox::UploadSessionStore& store;
  std::atomic<int> completions{0};
};

}  // namespace onlineupload::testing
