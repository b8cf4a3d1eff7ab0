// current_videos.h - videos on today's API: POST /me/videos (the tus approach, the quota
// checked first), GET and PATCH /videos/ID, and a video's JSON representation.
#pragma once

#include <nlohmann/json.hpp>

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/current_bearer.h"
#include "sandbox/services/vimeo/current_uploads.h"

namespace onlineupload::sandbox::vimeo {

nlohmann::json VideoJson(const StoredVideo& video, const CurrentUploads& uploads);

// A body {"upload":{"approach":"tus","size":N}, "name", "description", "privacy":{"view"}}:
// 200 with the video and its upload link; 403 (error 4101) when size exceeds the free space.
Response CreateVideo(const Request& request, const Caller& caller, ServiceContext& context,
                     CurrentUploads& uploads);

// GET or PATCH (name, description, privacy.view) of one of the caller's videos.
Response VideoResource(const Request& request, const Caller& caller, const std::string& id,
                       ServiceContext& context, CurrentUploads& uploads);

// 404 (error 5000) unless the video exists and is the caller's; *video receives it.
bool FindOwnVideo(const Caller& caller, const std::string& id, ServiceContext& context,
                  const CurrentUploads& uploads, StoredVideo* video, Response* refusal);

}  // namespace onlineupload::sandbox::vimeo
