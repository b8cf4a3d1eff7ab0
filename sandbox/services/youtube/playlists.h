// playlists.h - the data API's playlist calls: creation, a user's playlist feed, adding a video,
// and one playlist's feed.
#pragma once

#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/services/youtube/playlist_book.h"

namespace onlineupload::sandbox::youtube {

// POST /feeds/api/users/default/playlists: an Atom entry with title and summary; 201 with the
// entry and its yt:playlistId, 400 "duplicate" when the user has a playlist of that title.
Response CreatePlaylist(const Request& request, ServiceContext& context, PlaylistBook& book);

// GET /feeds/api/users/USER/playlists: the user's playlists as a feed (public; "default" needs
// the caller's token).
Response UserPlaylists(const Request& request, ServiceContext& context, const PlaylistBook& book,
                       const std::string& user);

// POST /feeds/api/playlists/ID: an Atom entry whose id is a video's id; 201 with the member
// entry. GET: the playlist's videos as a feed.
Response PlaylistCall(const Request& request, ServiceContext& context, PlaylistBook& book,
                      const std::string& playlistId);

}  // namespace onlineupload::sandbox::youtube
