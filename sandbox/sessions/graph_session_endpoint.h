// graph_session_endpoint.h - a Graph API upload session ("upload:<id>"): POST with a file_offset
// header adds bytes, GET tells the offset, the answer names the file handle once complete.
#pragma once

#include <string_view>

#include "sandbox/sessions/session_endpoint.h"

namespace onlineupload::sandbox {

// Answers GET or POST for session id; complete's answer is sent once the last byte is in, and
// a GET of a complete session answers it again.
Response AnswerGraphSession(UploadSessionStore& store, std::string_view id, const Request& request,
                            const SessionCompletion& complete);

}  // namespace onlineupload::sandbox
