// graph_session_endpoint.cpp - a Graph API upload session ("upload:<id>"): POST with a
// file_offset header adds bytes, GET tells the offset, the answer names the file handle once
// complete.
#include "sandbox/sessions/graph_session_endpoint.h"

#include <string>

namespace onlineupload::sandbox {
namespace {

Response Offset(const UploadSessionState& session) {
  Response response;
  response.headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
  response.body = "{\"id\":\"upload:" + session.id +
                  "\",\"file_offset\":" + std::to_string(session.offset) + "}";
  return response;
}

}  // namespace

Response AnswerGraphSession(UploadSessionStore& store, std::string_view id, const Request& request,
                            const SessionCompletion& complete) {
  const std::optional<UploadSessionState> session = store.Find(id);
  if (!session) return SessionStatus(404, "Unknown upload session", true);
  if (session->gone) return SessionStatus(410, "The upload session has expired", true);
  if (request.method == "GET") return session->Complete() ? complete(*session) : Offset(*session);
  if (request.method != "POST") return SessionStatus(405, "GET or POST", true);
  const std::optional<uint64_t> offset = DecimalHeader(request, "file_offset");
  if (!offset) return SessionStatus(400, "file_offset header required", true);
  if (const std::optional<int> failed = AppendFailureStatus(store.AppendBody(id, *offset, request)))
    return SessionStatus(*failed, "file_offset is not the session's offset", true);
  const UploadSessionState now = *store.Find(id);
  return now.Complete() ? complete(now) : Offset(now);
}

}  // namespace onlineupload::sandbox
