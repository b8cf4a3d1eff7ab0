// current_playlist_book.cpp - the playlists made through today's data API and the videos in them
// (thread-safe); unlike the classic feeds, titles may repeat.
#include "sandbox/services/youtube/current_playlist_book.h"

#include "sandbox/services/youtube/google_values.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr const char* kIdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

CurrentPlaylist CurrentPlaylistBook::Add(CurrentPlaylist playlist) {
  playlist.id = "PL" + RandomOf(32, kIdAlphabet);
  std::lock_guard<std::mutex> lock(mutex);
  playlists.push_back(playlist);
  return playlist;
}

std::optional<CurrentPlaylist> CurrentPlaylistBook::Find(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const CurrentPlaylist& playlist : playlists)
    if (playlist.id == id) return playlist;
  return std::nullopt;
}

std::vector<CurrentPlaylist> CurrentPlaylistBook::OfChannel(const std::string& channelId) const {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<CurrentPlaylist> found;
  for (const CurrentPlaylist& playlist : playlists)
    if (playlist.channelId == channelId) found.push_back(playlist);
  return found;
}

std::optional<std::string> CurrentPlaylistBook::AddVideo(const std::string& playlistId,
                                                         const std::string& videoId) {
  std::lock_guard<std::mutex> lock(mutex);
  for (CurrentPlaylist& playlist : playlists) {
    if (playlist.id != playlistId) continue;
    const std::string itemId = RandomOf(48, kIdAlphabet);
    playlist.items.emplace_back(itemId, videoId);
    return itemId;
  }
  return std::nullopt;
}

}  // namespace onlineupload::sandbox::youtube
