// current_tags.cpp - a video's tags on today's API: PUT /videos/ID/tags with a batch
// [{"name":...},...], PUT /videos/ID/tags/WORD for one, GET /videos/ID/tags.
#include "sandbox/services/vimeo/current_tags.h"

#include <vector>

#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_videos.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

// The batch's names; nullopt unless it is an array of objects each with a non-empty text name
// (a comma would split a tag where the video keeps them).
std::optional<std::vector<std::string>> BatchNames(const Request& request) {
  const auto body = RequestObject(request);
  if (!body || !body->is_array()) return std::nullopt;
  std::vector<std::string> names;
  for (const nlohmann::json& tag : *body) {
    const auto name = tag.is_object() ? tag.find("name") : tag.end();
    if (name == tag.end() || !name->is_string() || name->get<std::string>().empty() ||
        name->get<std::string>().find(',') != std::string::npos)
      return std::nullopt;
    names.push_back(name->get<std::string>());
  }
  return names;
}

void AddTags(StoredVideo& video, const std::vector<std::string>& names) {
  std::string& list = video.metadata["tags"];
  for (const std::string& name : names) {
    if (("," + list + ",").find("," + name + ",") != std::string::npos) continue;
    list += (list.empty() ? "" : ",") + name;
  }
}

}  // namespace

Response VideoTags(const Request& request, const Caller& caller, const std::string& id,
                   const std::string& rest, ServiceContext& context, CurrentUploads& uploads) {
  Response refusal;
  StoredVideo video;
  if (!FindOwnVideo(caller, id, context, uploads, &video, &refusal)) return refusal;
  if (request.method == "GET" && rest.empty())
    return VimeoJson(200, {{"data", VideoJson(video, uploads)["tags"]}}, "tag");
  if (request.method != "PUT")
    return VimeoError(405, kInvalidInput, "Method not allowed.", "Tags are added with PUT.");
  if (!CallerMay(caller, "edit", &refusal)) return refusal;
  std::optional<std::vector<std::string>> names;
  if (rest.empty()) {
    names = BatchNames(request);
  } else if (auto word = PercentDecode(rest.substr(1), false); word && !word->empty()) {
    names = std::vector<std::string>{*word};
  }
  if (!names)
    return VimeoError(400, kInvalidInput, "Invalid tags.",
                      "The body is an array of {\"name\": text} without commas.");
  uploads.Change(context.store, id, [&](StoredVideo& stored) { AddTags(stored, *names); });
  AddTags(video, *names);
  return VimeoJson(200, VideoJson(video, uploads)["tags"], "tag");
}

}  // namespace onlineupload::sandbox::vimeo
