// upload_session.h - a resumable upload session a service handed out: where its bytes go, in
// which dialect, and how a new one is had when the service forgets it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace onlineupload {

enum class SessionDialect {
  kGoogle,  // PUT with Content-Range, 308 with Range, a status query "bytes */N"
  kTus,     // tus 1.0: PATCH with Upload-Offset, HEAD for the offset, 409 on a wrong one
  kGraph,   // Graph upload sessions: POST with file_offset, GET for the offset
};

struct UploadSession {
  SessionDialect dialect = SessionDialect::kGoogle;
  // Absolute http or https address, used as the service gave it (never re-encoded).
  std::string url;
  // Lines sent with every request of the session, e.g. "Authorization: Bearer ...".
  std::vector<std::string> headerLines;
  std::u16string filePath;
  std::string contentType = "application/octet-stream";
  // Called when the service says the session is gone: sets url to a new session's address and
  // returns 0, or returns the failure that ends the upload. Unset: the upload ends there.
  std::function<int32_t(std::string& url)> restart;
  // Called when the service refuses the credentials as expired (401): replaces the header lines
  // that carry them (after a token refresh) and returns 0, or returns the failure that ends the
  // upload. Unset, or refused a second time: the upload ends with the 401.
  std::function<int32_t(std::vector<std::string>& headerLines)> reauthorize;
};

}  // namespace onlineupload
