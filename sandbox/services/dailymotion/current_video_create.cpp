// current_video_create.cpp - POST /me/videos on today's API: one call that creates a video from an
// uploaded file and sets its title, channel, description, tags, privacy and publication.
#include "sandbox/services/dailymotion/current_video_create.h"

#include <set>

#include "sandbox/generation.h"
#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/services/dailymotion/random_text.h"
#include "sandbox/services/dailymotion/video_create.h"
#include "sandbox/services/dailymotion/video_object.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

constexpr size_t kLongestDescription = 3000;

const std::set<std::string, std::less<>> kParameters = {
    "access_token", "fields", "url",       "title",   "channel",
    "description",  "tags",   "published", "private", "is_created_for_kids"};

Response Missing(const std::string& name) {
  return ApiError(400, "missing_required_parameter", "Missing required parameter: `" + name + "'.");
}

// nullopt when every parameter is known, given once and well-formed; else the refusal.
std::optional<Response> CheckParameters(const FormFields& parameters) {
  for (const auto& [name, value] : parameters.All()) {
    if (!kParameters.contains(name))
      return ApiError(400, "invalid_parameter", "Unrecognized parameter: `" + name + "'.");
    if (parameters.Count(name) != 1)
      return ApiError(400, "invalid_parameter", "Parameter given more than once: `" + name + "'.");
  }
  for (const char* name : {"url", "is_created_for_kids", "channel"}) {
    const std::string* value = parameters.Find(name);
    if (value == nullptr || value->empty()) return Missing(name);
  }
  if (!IsChannel(*parameters.Find("channel")))
    return ApiError(400, "invalid_parameter",
                    "`" + *parameters.Find("channel") + "' is not a valid channel.");
  for (const char* name : {"is_created_for_kids", "published", "private"}) {
    const std::string* value = parameters.Find(name);
    if (value != nullptr && !ApiBoolean(*value))
      return ApiError(400, "invalid_parameter",
                      std::string("`") + name + "' must be true or false.");
  }
  const std::string* description = parameters.Find("description");
  if (description != nullptr && description->size() > kLongestDescription)
    return ApiError(400, "invalid_parameter", "`description' is longer than 3000 characters.");
  return std::nullopt;
}

std::string Flag(const FormFields& parameters, const char* name) {
  const std::string* value = parameters.Find(name);
  return value != nullptr ? *ApiBoolean(*value) : "false";
}

std::string Text(const FormFields& parameters, const char* name) {
  const std::string* value = parameters.Find(name);
  return value != nullptr ? *value : "";
}

std::optional<std::string> FieldJson(const std::string& field, const StoredVideo& video) {
  const auto meta = [&](const char* key) {
    const auto found = video.metadata.find(key);
    return found == video.metadata.end() ? std::string() : found->second;
  };
  if (field == "id") return JsonString(video.id);
  if (field == "title") return JsonString(video.title);
  if (field == "owner") return JsonString(video.accountId);
  if (field == "channel") return JsonString(meta("channel"));
  if (field == "private_id")
    return meta("private_id").empty() ? "null" : JsonString(meta("private_id"));
  if (field == "private" || field == "published" || field == "is_created_for_kids")
    return meta(field.c_str());
  return std::nullopt;
}

Response Answer(const StoredVideo& video, const FormFields& parameters) {
  std::string json;
  for (const std::string& field : RequestedFields(parameters, "id,title,channel,owner")) {
    const auto value = FieldJson(field, video);
    if (!value) return ApiError(400, "invalid_parameter", "Unknown field: `" + field + "'.");
    json += (json.empty() ? "" : ",") + JsonString(field) + ":" + *value;
  }
  return ApiAnswer("{" + json + "}");
}

}  // namespace

Response CreateCurrentVideo(const Request& request, ServiceContext& context) {
  if (request.method != "POST")
    return ApiError(400, "invalid_method", "Videos are created with POST requests.");
  Response refusal;
  const auto parameters = ApiParameters(request, &refusal);
  if (!parameters) return refusal;
  const auto caller = AuthenticatedCaller(request, *parameters, context, true, &refusal);
  if (!caller) return refusal;
  if (!HasScope(caller->token.scope, "manage_videos"))
    return ApiError(403, "insufficient_scope", "This call requires the `manage_videos' scope.");
  if (auto refused = CheckParameters(*parameters)) return *refused;

  const std::string url = *parameters->Find("url");
  const std::optional<UploadedFile> file = TakeUpload(url, caller->account, context);
  if (!file)
    return ApiError(400, "invalid_parameter",
                    "The `url' parameter is not an upload of this user's.");
  StoredVideo video;
  video.service = kServiceName;
  video.id = NewVideoId(context);
  video.accountId = caller->account.id;
  video.title =
      Text(*parameters, "title").empty() ? FileTitle(file->name) : Text(*parameters, "title");
  video.description = Text(*parameters, "description");
  video.fileName = file->name;
  video.contentType = file->contentType;
  video.metadata = {{"channel", Text(*parameters, "channel")},
                    {"tags", Text(*parameters, "tags")},
                    {"published", Flag(*parameters, "published")},
                    {"private", Flag(*parameters, "private")},
                    {"is_created_for_kids", Flag(*parameters, "is_created_for_kids")}};
  video.metadata[kGenerationKey] = kCurrentGeneration;
  if (video.metadata["private"] == "true")
    video.metadata["private_id"] =
        "k" + RandomText(18, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const auto stored = StoreVideo(video, *file, context);
  if (!stored) return ApiError(500, "server_error", "The video could not be created.");
  return Answer(*stored, *parameters);
}

}  // namespace onlineupload::sandbox::dailymotion
