// current_playlists.h - playlists.list (mine, paged) and playlists.insert of today's data API.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/youtube/current_playlist_book.h"

namespace onlineupload::sandbox::youtube {

// GET: the user's playlists, maxResults (0 to 50, default 5) a page, nextPageToken while more
// follow. POST: a new playlist from snippet.title (required), snippet.description and
// status.privacyStatus (default private).
Response PlaylistsCall(const Request& request, ServiceContext& context, CurrentPlaylistBook& book);

}  // namespace onlineupload::sandbox::youtube
