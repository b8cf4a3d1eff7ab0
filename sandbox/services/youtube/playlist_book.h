// playlist_book.h - the playlists users made in the emulated YouTube and the videos in them
// (thread-safe).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/services/youtube/google_values.h"

namespace onlineupload::sandbox::youtube {

struct Playlist {
  std::string id;  // 16 hexadecimal digits
  std::string accountId;
  std::string title;
  std::string summary;
  std::vector<std::string> videoIds;  // in the order added
};

class PlaylistBook {
 public:
  // A new playlist; nullopt when the account already has one with exactly that title.
  std::optional<Playlist> Create(const std::string& accountId, const std::string& title,
                                 const std::string& summary, std::string id = NewPlaylistId());
  std::optional<Playlist> Find(const std::string& id) const;
  std::vector<Playlist> OfAccount(const std::string& accountId) const;  // in creation order
  bool AddVideo(const std::string& playlistId, const std::string& videoId);

 private:
  mutable std::mutex mutex;
  std::vector<Playlist> playlists;
};

}  // namespace onlineupload::sandbox::youtube
