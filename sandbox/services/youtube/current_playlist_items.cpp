// current_playlist_items.cpp - playlistItems.insert of today's data API: a video added to one of
// the user's playlists.
#include "sandbox/services/youtube/current_playlist_items.h"

#include "sandbox/services/youtube/current_access.h"
#include "sandbox/services/youtube/current_api_call.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/youtube_settings.h"

namespace onlineupload::sandbox::youtube {

Response PlaylistItemsCall(const Request& request, ServiceContext& context,
                           CurrentPlaylistBook& book) {
  if (request.method != "POST") return ApiError(405, "methodNotAllowed", "Method Not Allowed");
  Response refusal;
  const auto parts =
      PartsOf(QueryOf(request), {"id", "snippet", "contentDetails", "status"}, &refusal);
  if (!parts) return refusal;
  const auto account = CurrentApiUser(request, context, ApiNeed::kManage, &refusal);
  if (!account) return refusal;
  const auto body = JsonBody(request.body, &refusal);
  if (!body) return refusal;
  const std::string playlistId = body->value("/snippet/playlistId"_json_pointer, "");
  const std::string kind = body->value("/snippet/resourceId/kind"_json_pointer, "");
  const std::string videoId = body->value("/snippet/resourceId/videoId"_json_pointer, "");
  if (playlistId.empty())
    return ApiError(400, "playlistIdRequired", "The playlist id is required.",
                    "youtube.playlistItem");
  if (kind != "youtube#video" || videoId.empty())
    return ApiError(400, "invalidResourceId", "The resource id is invalid.",
                    "youtube.playlistItem");
  const auto playlist = book.Find(playlistId);
  if (!playlist)
    return ApiError(404, "playlistNotFound", "Playlist not found.", "youtube.playlistItem");
  if (playlist->channelId != account->id)
    return ApiError(403, "playlistItemsNotAccessible", "The request is not properly authorized.",
                    "youtube.playlistItem");
  if (!context.store.FindVideo(kServiceName, videoId))
    return ApiError(404, "videoNotFound", "Video not found.", "youtube.playlistItem");
  const auto itemId = book.AddVideo(playlistId, videoId);
  if (!itemId)
    return ApiError(404, "playlistNotFound", "Playlist not found.", "youtube.playlistItem");
  return ResourceAnswer({{"kind", "youtube#playlistItem"},
                         {"etag", NewEtag()},
                         {"id", *itemId},
                         {"snippet",
                          {{"playlistId", playlistId},
                           {"channelId", account->id},
                           {"channelTitle", account->name},
                           {"position", playlist->items.size()},
                           {"resourceId", {{"kind", "youtube#video"}, {"videoId", videoId}}}}}});
}

}  // namespace onlineupload::sandbox::youtube
