// current_video_resource.h - a video resource of today's data API: what an insert's JSON body
// asks for (checked as YouTube checks it) and the resource answered for a stored video.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sandbox/server/http_server.h"
#include "sandbox/store.h"

namespace onlineupload::sandbox::youtube {

struct VideoDraft {
  std::string title = "unknown";
  std::string description;
  std::vector<std::string> tags;
  std::string categoryId = "22";
  std::string privacyStatus = "public";
  bool madeForKids = false;
};

// The draft of body for the parts named; nullopt with *refusal (400 invalidTitle,
// invalidDescription, invalidTags, invalidCategoryId, invalidVideoMetadata, unexpectedPart).
std::optional<VideoDraft> ReadVideoDraft(const nlohmann::json& body,
                                         const std::set<std::string>& parts, Response* refusal);

// The parts an insert may name.
const std::set<std::string>& InsertableVideoParts();

// The video the store keeps for draft (without its file).
StoredVideo DraftVideo(const VideoDraft& draft, const Account& account, const std::string& id,
                       const std::string& contentType);

// The resource answered for a stored video: id, snippet, status.
nlohmann::json VideoResource(const StoredVideo& video, const Account& account);

}  // namespace onlineupload::sandbox::youtube
