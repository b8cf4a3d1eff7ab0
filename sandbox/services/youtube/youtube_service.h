// youtube_service.h - the emulated Google and YouTube: sign-in and tokens on the accounts host,
// token information on the APIs host, categories, profiles and playlists on the data API host,
// uploads on the upload host, watch pages on the web host; and today's sign-in, OAuth endpoints
// and Data API v3 beside them.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/youtube/current_playlist_book.h"
#include "sandbox/services/youtube/current_videos.h"
#include "sandbox/services/youtube/playlist_book.h"

namespace onlineupload::sandbox::youtube {

class YouTubeService : public EmulatedService {
 public:
  std::string Name() const override;
  std::vector<std::string> Hosts() const override;
  std::vector<Account> DemoAccounts() const override;
  std::vector<std::string> DemoCredentials() const override;
  std::optional<Response> Handle(const Request& request, ServiceContext& context) override;
  std::optional<std::string> FollowConsent(const Request& dialog, bool allow,
                                           const std::string& account,
                                           ServiceContext& context) override;
  std::string WatchUrl(const StoredVideo& video) const override;

 private:
  Response DataApiCall(const Request& request, ServiceContext& context, bool uploadHost);

  PlaylistBook playlists;
  CurrentPlaylistBook currentPlaylists;
  CurrentVideoUploads currentUploads;
};

}  // namespace onlineupload::sandbox::youtube
