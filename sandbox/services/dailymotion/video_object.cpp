// video_object.cpp - /video/<id> on the API host: a video's fields (GET) and the owner's changes of
// title, channel, description, publication, privacy and tags (POST).
#include "sandbox/services/dailymotion/video_object.h"

#include <functional>
#include <map>

#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

std::string Meta(const StoredVideo& video, const std::string& key) {
  const auto found = video.metadata.find(key);
  return found == video.metadata.end() ? "" : found->second;
}

// The JSON of one readable field, or nullopt for a field the video object lacks.
std::optional<std::string> FieldJson(const std::string& field, const StoredVideo& video) {
  if (field == "id") return JsonString(video.id);
  if (field == "title") return JsonString(video.title);
  if (field == "description") return JsonString(video.description);
  if (field == "owner") return JsonString(video.accountId);
  if (field == "channel" || field == "tags") return JsonString(Meta(video, field));
  if (field == "published" || field == "private") return Meta(video, field);
  if (field == "url") return JsonStringEscapedSlashes(WatchPageAddress(video.id));
  return std::nullopt;
}

Response ReadVideo(const StoredVideo& video, const FormFields& parameters) {
  const std::string* fields = parameters.Find("fields");
  std::string list = fields != nullptr ? *fields : "id,title,channel,owner";
  std::string json;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string field = list.substr(0, comma);
    list = comma == std::string::npos ? "" : list.substr(comma + 1);
    const auto value = FieldJson(field, video);
    if (!value) return ApiError(400, "invalid_parameter", "Unknown field: `" + field + "'.");
    json += (json.empty() ? "" : ",") + JsonString(field) + ":" + *value;
  }
  return ApiAnswer("{" + json + "}");
}

// Applies every given field to change; an empty title, channel or boolean leaves it as it is.
// nullopt when all fields are acceptable, otherwise the refusal.
std::optional<Response> CollectChanges(const FormFields& parameters, const std::string& id,
                                       std::vector<std::function<void(StoredVideo&)>>& changes) {
  for (const auto& [name, value] : parameters.All()) {
    if (parameters.Count(name) != 1)
      return ApiError(400, "invalid_parameter", "Parameter given more than once: `" + name + "'.");
    if (name == "access_token") continue;
    if (name == "id") {
      if (value != id) return ApiError(400, "invalid_parameter", "`id' names another video.");
    } else if (name == "title") {
      if (!value.empty()) changes.push_back([v = value](StoredVideo& video) { video.title = v; });
    } else if (name == "description") {
      changes.push_back([v = value](StoredVideo& video) { video.description = v; });
    } else if (name == "tags") {
      changes.push_back([v = value](StoredVideo& video) { video.metadata["tags"] = v; });
    } else if (name == "channel") {
      if (value.empty()) continue;
      if (!IsChannel(value))
        return ApiError(400, "invalid_parameter", "`" + value + "' is not a valid channel.");
      changes.push_back([v = value](StoredVideo& video) { video.metadata["channel"] = v; });
    } else if (name == "published" || name == "private") {
      if (value.empty()) continue;
      const auto flag = ApiBoolean(value);
      if (!flag) return ApiError(400, "invalid_parameter", "`" + name + "' must be true or false.");
      changes.push_back([n = name, v = *flag](StoredVideo& video) { video.metadata[n] = v; });
    } else {
      return ApiError(400, "invalid_parameter", "Unrecognized parameter: `" + name + "'.");
    }
  }
  return std::nullopt;
}

Response EditVideo(const Request& request, const StoredVideo& video, const FormFields& parameters,
                   ServiceContext& context) {
  Response refusal;
  const auto caller = AuthenticatedCaller(request, parameters, context, true, &refusal);
  if (!caller) return refusal;
  if (caller->account.id != video.accountId)
    return ApiError(403, "access_forbidden", "You are not allowed to edit this video.");
  std::vector<std::function<void(StoredVideo&)>> changes;
  if (auto refused = CollectChanges(parameters, video.id, changes)) return *refused;
  const bool kept = context.store.UpdateVideo(kServiceName, video.id, [&](StoredVideo& stored) {
    for (const auto& change : changes) change(stored);
  });
  if (!kept) return ApiError(500, "server_error", "The video could not be saved.");
  return ApiAnswer("{\"id\":" + JsonString(video.id) + "}");
}

}  // namespace

std::optional<std::string> ApiBoolean(const std::string& value) {
  if (value == "true" || value == "1") return "true";
  if (value == "false" || value == "0") return "false";
  return std::nullopt;
}

std::string WatchPageAddress(const std::string& id) {
  return std::string("http://") + kWebHost + "/video/" + id;
}

Response VideoObject(const Request& request, const std::string& id, ServiceContext& context) {
  if (request.method != "GET" && request.method != "POST")
    return ApiError(400, "invalid_method", "A video answers GET and POST requests.");
  Response refusal;
  const auto parameters = ApiParameters(request, &refusal);
  if (!parameters) return refusal;
  const auto video = context.store.FindVideo(kServiceName, id);
  if (!video) return ApiError(404, "not_found", "This video does not exist or has been deleted.");
  if (request.method == "GET") return ReadVideo(*video, *parameters);
  return EditVideo(request, *video, *parameters, context);
}

}  // namespace onlineupload::sandbox::dailymotion
