// video_upload.cpp - POST /me/videos on the Graph video host: a multipart upload with title,
// description and the file, stored as a published video.
#include "sandbox/services/facebook/video_upload.h"

#include "sandbox/multipart.h"
#include "sandbox/responses.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_token.h"

namespace onlineupload::sandbox::facebook {
namespace {

// The text of an optional single form field; false when it is given more than once or is a file.
bool OptionalField(const MultipartForm& form, const std::string& name, std::string& value) {
  if (form.Count(name) > 1) return false;
  const MultipartPart* part = form.Find(name);
  if (part == nullptr) return true;
  if (part->filename) return false;
  value = std::string(part->content);
  return true;
}

}  // namespace

Response UploadVideo(const Request& request, ServiceContext& context) {
  if (request.method != "POST") return MethodError("Unsupported " + request.method + " request.");
  Response refusal;
  const auto account = AuthenticatedAccount(request, context, &refusal);
  if (!account) return refusal;

  const MultipartForm form = ParseMultipart(request);
  if (!form.Ok()) return MethodError("(#100) Malformed multipart/form-data body: " + form.error);
  StoredVideo video;
  if (!OptionalField(form, "title", video.title) ||
      !OptionalField(form, "description", video.description)) {
    return MethodError("(#100) title and description must each be one text field.");
  }
  const MultipartPart* file = form.Find("file");
  if (file == nullptr || !file->filename || form.Count("file") != 1) {
    return GraphError("(#353) You must select a video file to upload.", "OAuthException", 353);
  }
  if (file->Size() > account->uploadSizeLimit) {
    return GraphError("(#351) The video file is larger than the account's limit of " +
                          std::to_string(account->uploadSizeLimit) + " bytes.",
                      "OAuthException", 351);
  }
  video.service = kServiceName;
  video.id = context.store.NewNumericId(15);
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
