// current_videos.cpp - videos on today's API: POST /me/videos (the tus approach, the quota
// checked first), GET and PATCH /videos/ID, and a video's JSON representation.
#include "sandbox/services/vimeo/current_videos.h"

#include "sandbox/generation.h"
#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_settings.h"
#include "sandbox/services/vimeo/current_user.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/sessions/session_endpoint.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

bool IsView(const std::string& view) {
  for (const char* known :
       {"anybody", "nobody", "unlisted", "password", "disable", "contacts", "users"}) {
    if (view == known) return true;
  }
  return false;
}

std::optional<uint64_t> UploadSize(const nlohmann::json& upload) {
  const auto size = upload.find("size");
  if (size == upload.end()) return std::nullopt;
  if (size->is_number_unsigned()) return size->get<uint64_t>();
  if (size->is_string()) return DecimalNumber(size->get<std::string>());
  return std::nullopt;
}

// Applies the body's name, description and privacy.view to video; false (and *refusal) for a
// member of the wrong kind or an unknown view.
bool ApplyEdits(const nlohmann::json& body, StoredVideo& video, Response* refusal) {
  for (const char* member : {"name", "description"}) {
    const auto found = body.find(member);
    if (found == body.end()) continue;
    if (!found->is_string()) {
      *refusal = VimeoError(400, kInvalidInput, "Invalid " + std::string(member) + ".",
                            std::string(member) + " must be a string.");
      return false;
    }
    (std::string(member) == "name" ? video.title : video.description) = found->get<std::string>();
  }
  const auto privacy = body.find("privacy");
  if (privacy == body.end()) return true;
  const auto view = privacy->is_object() ? privacy->find("view") : privacy->end();
  if (view == privacy->end() || !view->is_string() || !IsView(view->get<std::string>())) {
    *refusal = VimeoError(400, kInvalidInput, "Invalid privacy.",
                          "privacy.view is one of anybody, nobody, unlisted, password, disable, "
                          "contacts, users.");
    return false;
  }
  video.metadata["privacy"] = view->get<std::string>();
  return true;
}

std::optional<nlohmann::json> ObjectBody(const Request& request, Response* refusal) {
  auto body = RequestObject(request);
  if (!body || !body->is_object()) {
    *refusal = VimeoError(400, kInvalidInput, "The request body is not valid.",
                          "A JSON object is expected.");
    return std::nullopt;
  }
  return body;
}

}  // namespace

nlohmann::json VideoJson(const StoredVideo& video, const CurrentUploads& uploads) {
  const auto privacy = video.metadata.find("privacy");
  nlohmann::json tags = nlohmann::json::array();
  const auto list = video.metadata.find("tags");
  if (list != video.metadata.end()) {
    size_t start = 0;
    const std::string& text = list->second;
    while (start < text.size()) {
      const size_t comma = std::min(text.find(',', start), text.size());
      if (comma > start)
        tags.push_back({{"name", text.substr(start, comma - start)},
                        {"tag", text.substr(start, comma - start)}});
      start = comma + 1;
    }
  }
  return {{"uri", "/videos/" + video.id},
          {"name", video.title},
          {"description", video.description},
          {"link", CurrentWatchAddress(video.id)},
          {"privacy", {{"view", privacy != video.metadata.end() ? privacy->second : "anybody"}}},
          {"tags", tags},
          {"user", {{"uri", "/users/" + video.accountId}}},
          {"upload", {{"status", uploads.Status(video.id)}, {"approach", "tus"}}}};
}

Response CreateVideo(const Request& request, const Caller& caller, ServiceContext& context,
                     CurrentUploads& uploads) {
  Response refusal;
  if (!CallerMay(caller, "upload", &refusal)) return refusal;
  const auto body = ObjectBody(request, &refusal);
  if (!body) return refusal;
  const auto upload = body->find("upload");
  if (upload == body->end() || !upload->is_object() || upload->value("approach", "") != "tus")
    return VimeoError(400, kInvalidInput, "Invalid upload approach.",
                      "upload.approach must be tus here.");
  const auto size = UploadSize(*upload);
  if (!size)
    return VimeoError(400, kInvalidInput, "Invalid upload size.",
                      "upload.size must be the file's size in bytes.");
  if (*size > FreeSpace(caller.account, context.store))
    return VimeoError(403, kQuotaExceeded, "You don't have enough free space to upload this video.",
                      "The file is larger than the user's free upload space.");
  StoredVideo draft;
  draft.service = kServiceName;
  draft.accountId = caller.account.id;
  draft.contentType = "application/octet-stream";
  draft.metadata["privacy"] = "anybody";
  draft.metadata["tags"] = "";
  draft.metadata[kGenerationKey] = kCurrentGeneration;
  if (!ApplyEdits(*body, draft, &refusal)) return refusal;
  draft.id = context.store.NewNumericId(9);
  draft.fileName = draft.title;
  const std::string link = uploads.Open(draft, *size, context.store);
  nlohmann::json answer = VideoJson(draft, uploads);
  answer["upload"] = {
      {"status", "in_progress"}, {"approach", "tus"}, {"upload_link", link}, {"size", *size}};
  return VimeoJson(200, answer, "video");
}

bool FindOwnVideo(const Caller& caller, const std::string& id, ServiceContext& context,
                  const CurrentUploads& uploads, StoredVideo* video, Response* refusal) {
  const auto found = uploads.Find(context.store, id);
  if (found && found->accountId == caller.account.id) {
    *video = *found;
    return true;
  }
  *refusal = VimeoError(404, kNotFound, "The requested video couldn't be found.",
                        "No video " + id + " of this user.");
  return false;
}

Response VideoResource(const Request& request, const Caller& caller, const std::string& id,
                       ServiceContext& context, CurrentUploads& uploads) {
  Response refusal;
  StoredVideo video;
  if (!FindOwnVideo(caller, id, context, uploads, &video, &refusal)) return refusal;
  if (request.method == "GET") return VimeoJson(200, VideoJson(video, uploads), "video");
  if (request.method != "PATCH")
    return VimeoError(405, kInvalidInput, "Method not allowed.", "/videos/ID takes GET or PATCH.");
  if (!CallerMay(caller, "edit", &refusal)) return refusal;
  const auto body = ObjectBody(request, &refusal);
  if (!body || !ApplyEdits(*body, video, &refusal)) return refusal;
  uploads.Change(context.store, id, [&](StoredVideo& stored) {
    stored.title = video.title;
    stored.description = video.description;
    stored.metadata["privacy"] = video.metadata["privacy"];
  });
  return VimeoJson(200, VideoJson(video, uploads), "video");
}

}  // namespace onlineupload::sandbox::vimeo
