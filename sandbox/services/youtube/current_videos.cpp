// current_videos.cpp - videos.insert of today's data API: resumable sessions (200 with Location,
// then Google's session protocol), multipart/related and media uploads.
#include "sandbox/services/youtube/current_videos.h"

#include "sandbox/responses.h"
#include "sandbox/services/youtube/current_access.h"
#include "sandbox/services/youtube/current_api_call.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/google_values.h"
#include "sandbox/services/youtube/related_body.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/sessions/google_session_endpoint.h"
#include "sandbox/sessions/session_endpoint.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr uint64_t kLargestVideo = 274877906944ull;  // 256 GB

bool IsVideoType(const std::string& type) {
  return type.starts_with("video/") || type == "application/octet-stream";
}

std::string ReservedVideoId(SandboxStore& store) {
  for (;;) {
    std::string id = NewVideoId();
    if (store.ReserveVideoId(id)) return id;
  }
}

Response Stored(const std::optional<StoredVideo>& video, const Account& account) {
  if (!video) return ApiError(503, "backendError", "Backend Error");
  return ResourceAnswer(VideoResource(*video, account));
}

// The request's body as a part, wherever the server kept it.
MultipartPart WholeBody(const Request& request) {
  MultipartPart part;
  if (request.bodyFile) {
    part.file = request.bodyFile;
    part.fileLength = request.bodyLength;
  } else {
    part.content = request.body;
  }
  return part;
}

}  // namespace

Response CurrentVideoUploads::Insert(const Request& request, ServiceContext& context) {
  if (request.method != "POST") return ApiError(405, "methodNotAllowed", "Method Not Allowed");
  Response refusal;
  const FormFields query = QueryOf(request);
  const auto parts = PartsOf(query, InsertableVideoParts(), &refusal);
  if (!parts) return refusal;
  const auto account = CurrentApiUser(request, context, ApiNeed::kUpload, &refusal);
  if (!account) return refusal;
  const std::string* uploadType = query.Find("uploadType");
  const std::string type = uploadType != nullptr ? *uploadType : "";
  if (type == "resumable" || type == "media") {
    nlohmann::json body = nlohmann::json::object();
    if (type == "resumable" && !request.body.empty()) {
      const auto parsed = JsonBody(request.body, &refusal);
      if (!parsed) return refusal;
      body = *parsed;
    }
    const auto draft = ReadVideoDraft(body, *parts, &refusal);
    if (!draft) return refusal;
    if (type == "resumable") return StartSession(request, context, *account, *draft);
    const std::string* contentType = request.Find("Content-Type");
    const std::string media = contentType ? *contentType : "application/octet-stream";
    return Stored(
        context.store.AddVideo(DraftVideo(*draft, *account, ReservedVideoId(context.store), media),
                               WholeBody(request)),
        *account);
  }
  if (type != "multipart")
    return ApiError(400, "badRequest", "Media upload requests need uploadType.");
  const RelatedBody related = ParseRelatedBody(request);
  if (!related.error.empty() || related.parts.size() != 2)
    return ApiError(400, "badContent", "Malformed multipart body. " + related.error);
  const auto body = JsonBody(related.parts[0].content, &refusal);
  if (!body) return refusal;
  const auto draft = ReadVideoDraft(*body, *parts, &refusal);
  if (!draft) return refusal;
  const MultipartPart& media = related.parts[1];
  if (!IsVideoType(media.contentType))
    return ApiError(400, "badContent", "Media type '" + media.contentType + "' is not supported.");
  return Stored(
      context.store.AddVideo(
          DraftVideo(*draft, *account, ReservedVideoId(context.store), media.contentType), media),
      *account);
}

Response CurrentVideoUploads::StartSession(const Request& request, ServiceContext& context,
                                           const Account& account, const VideoDraft& draft) {
  const std::optional<uint64_t> length = DecimalHeader(request, "X-Upload-Content-Length");
  const std::string* type = request.Find("X-Upload-Content-Type");
  const std::string contentType = type != nullptr ? *type : "application/octet-stream";
  if (!length)
    return ApiError(400, "badRequest", "X-Upload-Content-Length must name the file's size.");
  if (*length > kLargestVideo)
    return ApiError(400, "uploadTooLarge", "The file is larger than the largest video allowed.");
  if (!IsVideoType(contentType))
    return ApiError(400, "badContent", "Media type '" + contentType + "' is not supported.");
  const std::string id = context.sessions.Create(*length);
  {
    std::lock_guard<std::mutex> lock(mutex);
    pending[id] = Pending{account, draft, contentType, std::nullopt};
  }
  Response response;
  response.status = 200;
  response.headers.push_back({"Location", "https://" + request.Host() + kCurrentSessionPath +
                                              "?uploadType=resumable&upload_id=" + id});
  response.headers.push_back({"X-GUploader-UploadID", id});
  return response;
}

Response CurrentVideoUploads::Session(const Request& request, ServiceContext& context) {
  const FormFields query = QueryOf(request);
  const std::string* id = query.Find("upload_id");
  if (id == nullptr) return SessionStatus(404, "Not Found", true);
  const std::string sessionId = *id;
  return AnswerGoogleSession(
      context.sessions, sessionId, request,
      [&](const UploadSessionState& session) { return Finish(sessionId, session, context); });
}

// Once per session the video is stored; later status queries answer the same resource.
Response CurrentVideoUploads::Finish(const std::string& id, const UploadSessionState& session,
                                     ServiceContext& context) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = pending.find(id);
  if (found == pending.end()) return SessionStatus(404, "Not Found", true);
  Pending& upload = found->second;
  if (!upload.finished) {
    const auto video = context.store.AddVideoFromFile(
        DraftVideo(upload.draft, upload.account, ReservedVideoId(context.store),
                   upload.contentType),
        session.filePath);
    if (!video) return ApiError(503, "backendError", "Backend Error");
    upload.finished = VideoResource(*video, upload.account);
  }
  return ResourceAnswer(*upload.finished);
}

}  // namespace onlineupload::sandbox::youtube
