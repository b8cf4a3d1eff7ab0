// current_settings.h - today's Google sign-in and YouTube Data API: hosts, paths, the scope, the
// page address and the settings read.
#pragma once

#include <string_view>

namespace onlineupload::youtube {

inline constexpr std::string_view kCurrentAuthorizeAddress =
    "https://accounts.google.com/o/oauth2/v2/auth";
inline constexpr std::string_view kOAuthHost = "oauth2.googleapis.com";
inline constexpr std::string_view kDataHost = "youtube.googleapis.com";
inline constexpr std::string_view kDataPath = "/youtube/v3/";
inline constexpr std::string_view kUploadPath =
    "/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status";
// Uploads and playlists both: youtube.upload alone cannot manage playlists.
inline constexpr std::string_view kCurrentScope = "https://www.googleapis.com/auth/youtube";
inline constexpr std::u16string_view kCurrentWatchAddress = u"https://www.youtube.com/watch?v=";

// The largest file the API takes, and the longest video: twelve hours where the channel may
// upload long videos, fifteen minutes otherwise.
inline constexpr double kLargestFileBytes = 274877906944.0;
inline constexpr double kLongUploadSeconds = 43200.0;
inline constexpr double kShortUploadSeconds = 900.0;

// The region whose categories are read; else the user's territory, else kDefaultRegion.
inline constexpr const char* kRegionSetting = "ONLINEUPLOAD_YOUTUBE_REGION";
inline constexpr std::string_view kDefaultRegion = "US";

}  // namespace onlineupload::youtube
