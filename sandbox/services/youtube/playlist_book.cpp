// playlist_book.cpp - the playlists users made in the emulated YouTube and the videos in them
// (thread-safe).
#include "sandbox/services/youtube/playlist_book.h"

#include "sandbox/services/youtube/google_values.h"

namespace onlineupload::sandbox::youtube {

// Keeps the playlists in one vector in creation order and searches it from the front, by id or by
// account. Each method holds the mutex for its whole run, and playlists are handed out as copies,
// so a lasting change to one has to go through AddVideo.
std::optional<Playlist> PlaylistBook::Create(const std::string& accountId, const std::string& title,
                                             const std::string& summary, std::string id) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const Playlist& playlist : playlists) {
    // Titles are compared exactly, so "Trips" and "trips" can stand side by side, and two accounts
    // may use the same title.
    if (playlist.accountId == accountId && playlist.title == title) return std::nullopt;
  }
  Playlist playlist{std::move(id), accountId, title, summary, {}};
  playlists.push_back(playlist);
  return playlist;
}

std::optional<Playlist> PlaylistBook::Find(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const Playlist& playlist : playlists) {
    if (playlist.id == id) return playlist;
  }
  return std::nullopt;
}

std::vector<Playlist> PlaylistBook::OfAccount(const std::string& accountId) const {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Playlist> found;
  for (const Playlist& playlist : playlists) {
    if (playlist.accountId == accountId) found.push_back(playlist);
  }
  return found;
}

bool PlaylistBook::AddVideo(const std::string& playlistId, const std::string& videoId) {
  std::lock_guard<std::mutex> lock(mutex);
  for (Playlist& playlist : playlists) {
    if (playlist.id != playlistId) continue;
    // Duplicates are kept: a video added twice is listed twice and counts as two.
    playlist.videoIds.push_back(videoId);
    return true;
  }
  return false;
}

}  // namespace onlineupload::sandbox::youtube
