// current_publish.cpp - a Page video published from an upload session's handle
// (POST /vN.N/PAGE_ID/videos), and a video node's fields (GET /vN.N/VIDEO_ID).
#include "sandbox/services/facebook/current_publish.h"

#include <map>

#include "sandbox/generation.h"
#include "sandbox/multipart.h"
#include "sandbox/responses.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/facebook/current_pages.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

using Parameters = std::map<std::string, std::string>;

// The call's text parameters: the query's, then the body's (a form or multipart text parts),
// which win. nullopt for a body that does not parse.
std::optional<Parameters> PublishParameters(const Request& request) {
  Parameters parameters;
  const auto query = FormFields::Parse(request.query);
  if (!query) return std::nullopt;
  for (const auto& [name, value] : query->All()) parameters.emplace(name, value);
  const std::string* type = request.Find("Content-Type");
  const std::string media = type ? ToLowerAscii(type->substr(0, type->find(';'))) : "";
  if (media == "multipart/form-data") {
    const MultipartForm form = ParseMultipart(request);
    if (!form.Ok()) return std::nullopt;
    for (const char* name : {"access_token", "title", "description", "fbuploader_video_file_chunk"})
      if (const MultipartPart* part = form.Find(name); part != nullptr && !part->filename)
        parameters[name] = std::string(part->content);
  } else if (!request.body.empty()) {
    const auto body = FormFields::Parse(request.body);
    if (!body) return std::nullopt;
    for (const auto& [name, value] : body->All()) parameters[name] = value;
  }
  return parameters;
}

std::string Value(const Parameters& parameters, const std::string& name) {
  const auto found = parameters.find(name);
  return found != parameters.end() ? found->second : "";
}

}  // namespace

std::string PageVideoAddress(const std::string& pageId, const std::string& videoId) {
  return std::string("https://") + kWebHost + "/" + pageId + "/videos/" + videoId + "/";
}

Response PublishPageVideo(const Request& request, ServiceContext& context, CurrentUploads& uploads,
                          const std::string& pageId) {
  if (request.method != "POST") return MethodError("Unsupported " + request.method + " request.");
  const std::optional<Parameters> parameters = PublishParameters(request);
  if (!parameters) return MethodError("(#100) The parameters do not parse.");
  const std::string bodyToken = Value(*parameters, "access_token");
  Response refusal;
  const std::optional<Page> page = AuthenticatedPage(
      request, context, pageId, bodyToken.empty() ? nullptr : &bodyToken, &refusal);
  if (!page) return refusal;
  StoredVideo video;
  video.title = Value(*parameters, "title");
  video.description = Value(*parameters, "description");
  for (const auto& [name, value] :
       {std::pair{"title", &video.title}, std::pair{"description", &video.description}}) {
    if (!IsValidUtf8(*value))
      return OAuthError(std::string("(#100) Param ") + name + " must be a UTF-8 encoded string");
  }
  const std::optional<UploadedFile> file =
      uploads.TakeHandle(Value(*parameters, "fbuploader_video_file_chunk"), page->ownerId);
  if (!file)
    return GraphError("(#353) You must select a video file to upload.", "OAuthException", 353);
  video.service = kServiceName;
  video.id = context.store.NewNumericId(15);
  video.accountId = page->id;
  video.fileName = file->fileName;
  video.contentType = file->fileType;
  video.metadata[kGenerationKey] = kCurrentGeneration;
  video.metadata["page"] = page->name;
  video.metadata["uploader"] = file->accountId;
  const auto stored = context.store.AddVideoFromFile(video, file->path);
  if (!stored)
    return GraphError("An unexpected error has occurred. Please retry your request later.",
                      "OAuthException", 2);
  return JsonResponse(200, "{\"id\":" + JsonString(stored->id) + "}");
}

Response VideoNode(const Request& request, ServiceContext& context, const std::string& videoId) {
  if (request.method != "GET") return MethodError("Unsupported " + request.method + " request.");
  const auto video = context.store.FindVideo(kServiceName, videoId);
  const std::optional<Page> page = video ? FindPage(video->accountId) : std::nullopt;
  if (!page)
    return GraphError("(#803) Some of the aliases you requested do not exist: " + videoId,
                      "OAuthException", 803, 404);
  Response refusal;
  if (!AuthenticatedPage(request, context, page->id, nullptr, &refusal)) {
    Grant user;
    if (!AuthenticatedAccount(request, context, &refusal, nullptr, &user)) return refusal;
    if (user.accountId != page->ownerId) return PermissionError("pages_read_engagement");
  }
  return JsonResponse(
      200, "{\"id\":" + JsonString(video->id) + ",\"title\":" + JsonString(video->title) +
               ",\"description\":" + JsonString(video->description) +
               ",\"permalink_url\":" + JsonString(PageVideoAddress(page->id, video->id)) + "}");
}

}  // namespace onlineupload::sandbox::facebook
