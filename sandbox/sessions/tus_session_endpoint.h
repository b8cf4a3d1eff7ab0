// tus_session_endpoint.h - a tus 1.0 upload: HEAD tells Upload-Offset, PATCH at that offset adds
// bytes, any other offset is refused with 409.
#pragma once

#include <string_view>

#include "sandbox/sessions/session_endpoint.h"

namespace onlineupload::sandbox {

// Answers HEAD or PATCH for upload id; complete runs when a PATCH brings the last byte (its
// answer is not sent: tus answers 204, the service learns of the end through complete).
Response AnswerTusSession(UploadSessionStore& store, std::string_view id, const Request& request,
                          const SessionCompletion& complete);

}  // namespace onlineupload::sandbox
