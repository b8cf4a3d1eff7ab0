// current_video_resource.cpp - a video resource of today's data API: what an insert's JSON body
// asks for (checked as YouTube checks it) and the resource answered for a stored video.
#include "sandbox/services/youtube/current_video_resource.h"

#include "sandbox/generation.h"
#include "sandbox/services/youtube/current_api_call.h"
#include "sandbox/services/youtube/current_categories.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/youtube_settings.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr size_t kLongestTitle = 100;         // characters
constexpr size_t kLongestDescription = 5000;  // bytes
constexpr size_t kLongestTagList = 500;       // characters, with the commas between tags

size_t Characters(const std::string& utf8) {
  size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

bool HasAngleBrackets(const std::string& text) {
  return text.find_first_of("<>") != std::string::npos;
}

Response Invalid(const std::string& reason, const std::string& message) {
  return ApiError(400, reason, message, "youtube.video");
}

std::optional<std::string> StringMember(const nlohmann::json& object, const char* name,
                                        bool* wrongKind) {
  if (!object.contains(name)) return std::nullopt;
  if (!object[name].is_string()) {
    *wrongKind = true;
    return std::nullopt;
  }
  return object[name].get<std::string>();
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

bool ReadSnippet(const nlohmann::json& snippet, VideoDraft& draft, Response* refusal) {
  bool wrongKind = false;
  if (auto title = StringMember(snippet, "title", &wrongKind)) draft.title = *title;
  if (auto description = StringMember(snippet, "description", &wrongKind))
    draft.description = *description;
  if (auto category = StringMember(snippet, "categoryId", &wrongKind)) draft.categoryId = *category;
  if (snippet.contains("tags")) {
    if (!snippet["tags"].is_array()) wrongKind = true;
    for (const auto& tag : snippet["tags"]) {
      if (!tag.is_string())
        wrongKind = true;
      else
        draft.tags.push_back(tag.get<std::string>());
    }
  }
  if (wrongKind) {
    *refusal = Invalid("invalidVideoMetadata", "The request metadata is invalid.");
    return false;
  }
  if (draft.title.empty() || Characters(draft.title) > kLongestTitle ||
      HasAngleBrackets(draft.title)) {
    *refusal = Invalid("invalidTitle", "The request metadata specifies an invalid video title.");
    return false;
  }
  if (draft.description.size() > kLongestDescription || HasAngleBrackets(draft.description)) {
    *refusal = Invalid("invalidDescription",
                       "The request metadata specifies an invalid video description.");
    return false;
  }
  if (Characters(Joined(draft.tags)) > kLongestTagList) {
    *refusal = Invalid("invalidTags", "The request metadata specifies invalid video keywords.");
    return false;
  }
  if (!IsAssignableCategory(draft.categoryId)) {
    *refusal = Invalid("invalidCategoryId",
                       "The snippet.categoryId property specifies an invalid category ID.");
    return false;
  }
  return true;
}

bool ReadStatus(const nlohmann::json& status, VideoDraft& draft, Response* refusal) {
  bool wrongKind = false;
  if (auto privacy = StringMember(status, "privacyStatus", &wrongKind))
    draft.privacyStatus = *privacy;
  if (status.contains("selfDeclaredMadeForKids")) {
    if (!status["selfDeclaredMadeForKids"].is_boolean())
      wrongKind = true;
    else
      draft.madeForKids = status["selfDeclaredMadeForKids"].get<bool>();
  }
  if (wrongKind || (draft.privacyStatus != "public" && draft.privacyStatus != "private" &&
                    draft.privacyStatus != "unlisted")) {
    *refusal = Invalid("invalidVideoMetadata", "The request metadata is invalid.");
    return false;
  }
  return true;
}

}  // namespace

const std::set<std::string>& InsertableVideoParts() {
  static const std::set<std::string> parts = {"id",
                                              "snippet",
                                              "status",
                                              "contentDetails",
                                              "localizations",
                                              "recordingDetails",
                                              "statistics",
                                              "player",
                                              "liveStreamingDetails",
                                              "fileDetails",
                                              "processingDetails",
                                              "suggestions",
                                              "topicDetails"};
  return parts;
}

std::optional<VideoDraft> ReadVideoDraft(const nlohmann::json& body,
                                         const std::set<std::string>& parts, Response* refusal) {
  for (const char* unexpected :
       {"fileDetails", "processingDetails", "suggestions", "topicDetails"}) {
    if (parts.count(unexpected)) {
      *refusal = ApiError(400, "unexpectedPart", unexpected, "youtube.part");
      return std::nullopt;
    }
  }
  VideoDraft draft;
  if (parts.count("snippet") && body.contains("snippet")) {
    if (!body["snippet"].is_object() || !ReadSnippet(body["snippet"], draft, refusal)) {
      if (!body["snippet"].is_object()) *refusal = Invalid("invalidVideoMetadata", "snippet");
      return std::nullopt;
    }
  }
  if (parts.count("status") && body.contains("status")) {
    if (!body["status"].is_object() || !ReadStatus(body["status"], draft, refusal)) {
      if (!body["status"].is_object()) *refusal = Invalid("invalidVideoMetadata", "status");
      return std::nullopt;
    }
  }
  return draft;
}

StoredVideo DraftVideo(const VideoDraft& draft, const Account& account, const std::string& id,
                       const std::string& contentType) {
  StoredVideo video;
  video.service = kServiceName;
  video.id = id;
  video.accountId = account.id;
  video.title = draft.title;
  video.description = draft.description;
  video.contentType = contentType;
  video.metadata = {{"tags", Joined(draft.tags)},
                    {"category", draft.categoryId},
                    {"privacy", draft.privacyStatus},
                    {"madeForKids", draft.madeForKids ? "true" : "false"},
                    {kGenerationKey, kCurrentGeneration}};
  return video;
}

nlohmann::json VideoResource(const StoredVideo& video, const Account& account) {
  const auto value = [&](const char* key) {
    const auto found = video.metadata.find(key);
    return found != video.metadata.end() ? found->second : std::string();
  };
  nlohmann::json tags = nlohmann::json::array();
  std::string list = value("tags");
  while (!list.empty()) {
    const size_t comma = list.find(',');
    tags.push_back(list.substr(0, comma));
    list = comma == std::string::npos ? "" : list.substr(comma + 1);
  }
  nlohmann::json snippet = {
      {"publishedAt", Timestamp(video.publishedAt)},
      {"channelId", account.id},
      {"title", video.title},
      {"description", video.description},
      {"channelTitle", account.name},
      {"categoryId", value("category")},
      {"liveBroadcastContent", "none"},
      {"localized", {{"title", video.title}, {"description", video.description}}}};
  if (!tags.empty()) snippet["tags"] = tags;
  return {{"kind", "youtube#video"},
          {"etag", NewEtag()},
          {"id", video.id},
          {"snippet", snippet},
          {"status",
           {{"uploadStatus", "uploaded"},
            {"privacyStatus", value("privacy")},
            {"license", "youtube"},
            {"embeddable", true},
            {"publicStatsViewable", true},
            {"selfDeclaredMadeForKids", value("madeForKids") == "true"}}}};
}

}  // namespace onlineupload::sandbox::youtube
