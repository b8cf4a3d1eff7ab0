// playlist_entries.h - the Atom entries of playlist requests and the answers they bring back.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload::youtube {

// A new playlist with its title and description, as UTF-8 with line-feed line ends.
std::string CreatePlaylistEntry(std::u16string_view title, std::u16string_view description);
// A playlist member: the video by its id (XML-escaped).
std::string PlaylistVideoEntry(std::u16string_view videoId);

// The "entry/yt:playlistId" of a creation answer; empty when there is none.
std::u16string ReadPlaylistId(std::string_view answer);
// The id of the first feed entry whose title is exactly title: that entry ends the search, also
// when its id is empty. Empty when there is none.
std::u16string FindPlaylistInFeed(std::u16string_view feed, std::u16string_view title);

}  // namespace onlineupload::youtube
