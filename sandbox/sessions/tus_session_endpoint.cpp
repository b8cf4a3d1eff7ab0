// tus_session_endpoint.cpp - a tus 1.0 upload: HEAD tells Upload-Offset, PATCH at that offset
// adds bytes, any other offset is refused with 409.
#include "sandbox/sessions/tus_session_endpoint.h"

#include <string>

namespace onlineupload::sandbox {
namespace {

constexpr const char* kVersion = "1.0.0";

Response WithTusHeaders(Response response, const UploadSessionState& session) {
  response.headers.push_back({"Tus-Resumable", kVersion});
  response.headers.push_back({"Upload-Offset", std::to_string(session.offset)});
  response.headers.push_back({"Upload-Length", std::to_string(session.length)});
  response.headers.push_back({"Cache-Control", "no-store"});
  return response;
}

Response Refusal(int status, std::string_view why) {
  Response response = SessionStatus(status, why);
  response.headers.push_back({"Tus-Resumable", kVersion});
  if (status == 412) response.headers.push_back({"Tus-Version", kVersion});
  return response;
}

Response Patch(UploadSessionStore& store, std::string_view id, const Request& request,
               const SessionCompletion& complete) {
  const std::string* type = request.Find("Content-Type");
  if (type == nullptr || *type != "application/offset+octet-stream")
    return Refusal(415, "Content-Type must be application/offset+octet-stream");
  const std::optional<uint64_t> offset = DecimalHeader(request, "Upload-Offset");
  if (!offset) return Refusal(400, "missing or invalid Upload-Offset");
  if (const std::optional<int> failed = AppendFailureStatus(store.AppendBody(id, *offset, request)))
    return Refusal(*failed, *failed == 409 ? "Upload-Offset is not the upload's offset"
                                           : "the bytes cannot be taken");
  const UploadSessionState session = *store.Find(id);
  if (session.Complete()) complete(session);
  Response response;
  response.status = 204;
  return WithTusHeaders(response, session);
}

}  // namespace

Response AnswerTusSession(UploadSessionStore& store, std::string_view id, const Request& request,
                          const SessionCompletion& complete) {
  const std::optional<UploadSessionState> session = store.Find(id);
  if (!session) return Refusal(404, "no such upload");
  if (session->gone) return Refusal(410, "the upload is gone");
  const std::string* version = request.Find("Tus-Resumable");
  if (version == nullptr || *version != kVersion)
    return Refusal(412, "Tus-Resumable 1.0.0 required");
  if (request.method == "HEAD") return WithTusHeaders(Response{}, *session);
  if (request.method == "PATCH") return Patch(store, id, request, complete);
  return Refusal(405, "HEAD or PATCH");
}

}  // namespace onlineupload::sandbox
