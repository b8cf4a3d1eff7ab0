// current_playlist_book.h - the playlists made through today's data API and the videos in them
// (thread-safe); unlike the classic feeds, titles may repeat.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace onlineupload::sandbox::youtube {

struct CurrentPlaylist {
  std::string id;  // "PL" and 32 URL-safe characters
  std::string channelId;
  std::string title;
  std::string description;
  std::string privacyStatus;
  std::string publishedAt;
  std::vector<std::pair<std::string, std::string>> items;  // item id, video id, in order
};

class CurrentPlaylistBook {
 public:
  CurrentPlaylist Add(CurrentPlaylist playlist);  // gives it an id
  std::optional<CurrentPlaylist> Find(const std::string& id) const;
  std::vector<CurrentPlaylist> OfChannel(const std::string& channelId) const;  // creation order
  // The new item's id; nullopt when there is no such playlist.
  std::optional<std::string> AddVideo(const std::string& playlistId, const std::string& videoId);

 private:
  mutable std::mutex mutex;
  std::vector<CurrentPlaylist> playlists;
};

}  // namespace onlineupload::sandbox::youtube
