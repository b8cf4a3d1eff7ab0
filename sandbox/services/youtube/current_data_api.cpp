// current_data_api.cpp - today's YouTube Data API v3 on www.googleapis.com and
// youtube.googleapis.com: which endpoint answers which path.
#include "sandbox/services/youtube/current_data_api.h"

#include "sandbox/services/youtube/current_api_call.h"
#include "sandbox/services/youtube/current_categories.h"
#include "sandbox/services/youtube/current_channels.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/current_playlist_items.h"
#include "sandbox/services/youtube/current_playlists.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr std::string_view kApiPrefix = "/youtube/v3/";

}  // namespace

std::optional<Response> CurrentDataApiCall(const Request& request, ServiceContext& context,
                                           CurrentPlaylistBook& playlists,
                                           CurrentVideoUploads& uploads) {
  if (request.path == kCurrentSessionPath) return uploads.Session(request, context);
  const bool upload = request.path == "/upload/youtube/v3/videos";
  if (!upload && !request.path.starts_with(kApiPrefix)) return std::nullopt;
  const FormFields query = QueryOf(request);
  if (const std::string* alt = query.Find("alt"); alt != nullptr && *alt != "json")
    return ApiError(400, "invalidParameter", "Invalid value for alt: " + *alt);
  if (upload) return uploads.Insert(request, context);
  const std::string resource = request.path.substr(kApiPrefix.size());
  if (resource == "channels") return ListChannels(request, context);
  if (resource == "videoCategories") return ListVideoCategories(request, context);
  if (resource == "playlists") return PlaylistsCall(request, context, playlists);
  if (resource == "playlistItems") return PlaylistItemsCall(request, context, playlists);
  return ApiError(404, "notFound", "Not Found");
}

}  // namespace onlineupload::sandbox::youtube
