// upload_session_store.h - the resumable upload sessions the emulated services hand out: how long
// each file is, how many of its bytes arrived, and where they are kept (thread-safe).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

struct UploadSessionState {
  std::string id;
  uint64_t length = 0;  // the file's announced size
  uint64_t offset = 0;  // bytes received so far, in order
  std::string filePath;
  bool gone = false;  // forgotten: requests for it are told it is no more

  bool Complete() const { return offset == length; }
};

class UploadSessionStore {
 public:
  enum class Append { kDone, kWrongOffset, kTooLong, kUnknown, kGone, kFailed };

  // Keeps the sessions' bytes in directory (created when missing).
  explicit UploadSessionStore(std::string directory);

  std::string Create(uint64_t length);  // a new session's id (URL-safe)
  std::optional<UploadSessionState> Find(std::string_view id) const;
  // Adds the body bytes that arrived with request at offset at, which must be the session's
  // offset; bytes past the announced length are refused whole.
  Append AppendBody(std::string_view id, uint64_t at, const Request& request);
  // The same with bytes given directly (tests preparing a half-sent session).
  Append AppendBytes(std::string_view id, uint64_t at, std::string_view bytes);
  // From now on the session is gone (a service that forgot it, or one that expired).
  bool Forget(std::string_view id);

 private:
  Append Check(std::string_view id, uint64_t at, uint64_t length,
               UploadSessionState*& state);  // with mutex held

  const std::string directory;
  mutable std::mutex mutex;
  std::map<std::string, UploadSessionState, std::less<>> sessions;
  uint64_t created = 0;
};

}  // namespace onlineupload::sandbox
