// video_upload.cpp - POST /me/videos on the Graph video host: a multipart upload with title,
// description and the file, stored as a published video.
#include "sandbox/services/facebook/video_upload.h"

#include "sandbox/multipart.h"
#include "sandbox/responses.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

constexpr const char* kUploadPermission = "publish_stream";

// The text of an optional single form field; false when it is given more than once or is a file.
bool OptionalField(const MultipartForm& form, const std::string& name,
                   std::optional<std::string>& value) {
  if (form.Count(name) > 1) return false;
  const MultipartPart* part = form.Find(name);
  if (part == nullptr) return true;
  if (part->filename) return false;
  value = std::string(part->content);
  return true;
}

// The video: one file part named "source", as the Graph documentation names it, or "file".
const MultipartPart* VideoPart(const MultipartForm& form) {
  if (form.Count("source") + form.Count("file") != 1) return nullptr;
  const MultipartPart* part = form.Find("source");
  if (part == nullptr) part = form.Find("file");
  return part->filename ? part : nullptr;
}

// A title or description from the form, else from the query, as the service took them.
std::string TextParameter(const std::optional<std::string>& fromForm,
                          const std::optional<FormFields>& query, const std::string& name) {
  if (fromForm) return *fromForm;
  const std::string* value = query ? query->Find(name) : nullptr;
  return value != nullptr ? *value : "";
}

}  // namespace

Response UploadVideo(const Request& request, ServiceContext& context) {
  if (request.method != "POST") return MethodError("Unsupported " + request.method + " request.");
  const MultipartForm form = ParseMultipart(request);
  std::optional<std::string> bodyToken;
  if (form.Ok() && !OptionalField(form, "access_token", bodyToken))
    return MethodError("(#100) access_token must be one text field.");

  Response refusal;
  Grant grant;
  const auto account =
      AuthenticatedAccount(request, context, &refusal, bodyToken ? &*bodyToken : nullptr, &grant);
  if (!account) return refusal;
  if (!ScopeIncludes(grant.scope, kUploadPermission)) return PermissionError(kUploadPermission);
  if (!form.Ok()) return MethodError("(#100) Malformed multipart/form-data body: " + form.error);

  std::optional<std::string> title, description;
  if (!OptionalField(form, "title", title) || !OptionalField(form, "description", description)) {
    return MethodError("(#100) title and description must each be one text field.");
  }
  const auto query = FormFields::Parse(request.query);
  StoredVideo video;
  video.title = TextParameter(title, query, "title");
  video.description = TextParameter(description, query, "description");
  for (const auto& [name, value] :
       {std::pair{"title", &video.title}, std::pair{"description", &video.description}}) {
    if (!IsValidUtf8(*value)) {
      return OAuthError(std::string("(#100) Param ") + name + " must be a UTF-8 encoded string");
    }
  }
  const MultipartPart* file = VideoPart(form);
  if (file == nullptr) {
    return GraphError("(#353) You must select a video file to upload.", "OAuthException", 353);
  }
  if (file->Size() > account->uploadSizeLimit) {
    return GraphError("(#351) The video file is larger than the account's limit of " +
                          std::to_string(account->uploadSizeLimit) + " bytes.",
                      "OAuthException", 351);
  }
  video.service = kServiceName;
  video.id = context.store.Hostile().Apply("facebook.video_id", context.store.NewNumericId(15));
  video.accountId = account->id;
  video.fileName = *file->filename;
  video.contentType = file->contentType;
  const auto stored = context.store.AddVideo(video, *file);
  if (!stored)
    return GraphError("An unexpected error has occurred. Please retry your request later.",
                      "OAuthException", 2);
  return JsonResponse(200, "{\"id\":\"" + stored->id + "\"}");
}

}  // namespace onlineupload::sandbox::facebook
