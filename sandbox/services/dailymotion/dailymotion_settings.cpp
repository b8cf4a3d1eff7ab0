// dailymotion_settings.cpp - what the emulated Dailymotion knows: its hosts, the demo application,
// the registered redirect address, lifetimes, scopes, channels and the demo accounts.
#include "sandbox/services/dailymotion/dailymotion_settings.h"

#include <algorithm>

#include "onlineupload/credentials.h"

namespace onlineupload::sandbox::dailymotion {

const Application& DemoApplication() {
  static const Application application{
      ONLINEUPLOAD_DAILYMOTION_API_KEY, ONLINEUPLOAD_DAILYMOTION_API_SECRET, "onlineupload demo",
      "http://www.dailymotion.com/en", "https://www.dailymotion.com/en"};
  return application;
}

bool IsKnownScope(std::string_view scope) {
  static constexpr std::string_view kScopes[] = {"read",
                                                 "write",
                                                 "delete",
                                                 "email",
                                                 "userinfo",
                                                 "feed",
                                                 "manage_videos",
                                                 "manage_comments",
                                                 "manage_playlists",
                                                 "manage_tiles",
                                                 "manage_subscriptions",
                                                 "manage_friends",
                                                 "manage_favorites",
                                                 "manage_groups"};
  return std::find(std::begin(kScopes), std::end(kScopes), scope) != std::end(kScopes);
}

bool AllowsWriting(std::string_view grantedScopes) {
  return HasScope(grantedScopes, "write") || HasScope(grantedScopes, "manage_videos");
}

bool IsCurrentScope(std::string_view scope) {
  static constexpr std::string_view kScopes[] = {"access_ads",
                                                 "access_revenue",
                                                 "create_reports",
                                                 "delete_reports",
                                                 "email",
                                                 "manage_likes",
                                                 "manage_players",
                                                 "manage_playlists",
                                                 "manage_podcasts",
                                                 "manage_subscriptions",
                                                 "manage_subtitles",
                                                 "manage_videos",
                                                 "read_reports",
                                                 "userinfo"};
  return std::find(std::begin(kScopes), std::end(kScopes), scope) != std::end(kScopes);
}

bool HasScope(std::string_view grantedScopes, std::string_view wanted) {
  while (!grantedScopes.empty()) {
    const size_t space = grantedScopes.find(' ');
    if (grantedScopes.substr(0, space) == wanted) return true;
    grantedScopes = space == std::string_view::npos ? "" : grantedScopes.substr(space + 1);
  }
  return false;
}

const std::vector<Channel>& Channels() {
  static const std::vector<Channel> channels = {
      {"animals", "Animals", "Pets, wildlife and everything with paws, fins or feathers"},
      {"auto", "Auto-Moto", "Cars, motorbikes and motor sports"},
      {"people", "Celeb", "Stars, fashion and celebrity news"},
      {"creation", "Creative", "Art, design and creative works"},
      {"school", "Education", "Lessons, tutorials and lectures"},
      {"fun", "Funny", "Comedy, sketches and funny moments"},
      {"videogames", "Gaming", "Video games, trailers and walkthroughs"},
      {"lifestyle", "Life & Style", "Food, health, home and travel tips"},
      {"shortfilms", "Movies", "Short films, trailers and cinema"},
      {"music", "Music", "Music videos, concerts and covers"},
      {"news", "News", "News, politics and current events"},
      {"sport", "Sports", "Sports highlights and extreme sports"},
      {"tech", "Tech", "Science, technology and gadgets"},
      {"travel", "Travel", "Places, trips and adventures"},
      {"tv", "TV", "Series, shows and television"},
      {"webcam", "Webcam", "Personal videos and video blogs"},
  };
  return channels;
}

bool IsChannel(std::string_view id) {
  const auto& channels = Channels();
  return std::any_of(channels.begin(), channels.end(),
                     [&](const Channel& channel) { return channel.id == id; });
}

std::vector<Account> DemoAccounts() {
  Account demo;
  demo.service = kServiceName;
  demo.id = "x1d3m0u";
  demo.name = "Demo User";
  demo.uploadSizeLimit = 2147483648ull;
  demo.uploadLengthLimit = 1200;
  Account second = demo;
  second.id = "x2s3c0n";
  second.name = "Second User";
  return {demo, second};
}

}  // namespace onlineupload::sandbox::dailymotion
