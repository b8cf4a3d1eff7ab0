// current_playlist_items.h - playlistItems.insert of today's data API: a video added to one of
// the user's playlists.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/youtube/current_playlist_book.h"

namespace onlineupload::sandbox::youtube {

// POST /youtube/v3/playlistItems?part=snippet with snippet.playlistId and snippet.resourceId
// {kind youtube#video, videoId}: 404 for an unknown playlist or video, 403 for another user's
// playlist.
Response PlaylistItemsCall(const Request& request, ServiceContext& context,
                           CurrentPlaylistBook& book);

}  // namespace onlineupload::sandbox::youtube
