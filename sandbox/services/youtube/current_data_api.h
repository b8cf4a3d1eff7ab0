// current_data_api.h - today's YouTube Data API v3 on www.googleapis.com and
// youtube.googleapis.com: which endpoint answers which path.
#pragma once

#include <optional>

#include "sandbox/emulated_service.h"
#include "sandbox/services/youtube/current_playlist_book.h"
#include "sandbox/services/youtube/current_videos.h"

namespace onlineupload::sandbox::youtube {

inline constexpr const char* kYouTubeApisHost = "youtube.googleapis.com";

// The answer for a data API or upload path; nullopt for a path outside the API. alt=json (the
// only form) is accepted, another alt refused.
std::optional<Response> CurrentDataApiCall(const Request& request, ServiceContext& context,
                                           CurrentPlaylistBook& playlists,
                                           CurrentVideoUploads& uploads);

}  // namespace onlineupload::sandbox::youtube
