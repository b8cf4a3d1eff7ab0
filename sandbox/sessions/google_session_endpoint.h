// google_session_endpoint.h - a session of Google's resumable upload protocol: PUT with
// Content-Range carries bytes, "bytes */N" asks the status, 308 with Range until complete.
#pragma once

#include <string_view>

#include "sandbox/sessions/session_endpoint.h"

namespace onlineupload::sandbox {

// Answers a PUT to session id (any other method: 405).
Response AnswerGoogleSession(UploadSessionStore& store, std::string_view id, const Request& request,
                             const SessionCompletion& complete);

}  // namespace onlineupload::sandbox
