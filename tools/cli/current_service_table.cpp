// current_service_table.cpp - what the command knows about each service's uploader on today's
// API: how its answers differ from the classic uploader's.
#include <stdexcept>

#include "service_table.h"

namespace cli {
namespace {

// A service whose uploader on today's API answers the command as its classic one does (its
// differences are in the classic row's current... fields), or is not in the build yet (the
// library then makes the uploader that fails everything).
ServiceInfo CurrentFromClassic(std::string_view name) {
  for (ServiceInfo service : ClassicServices()) {
    if (name != service.name) continue;
    service.api = Api::kCurrent;
    return service;
  }
  throw std::logic_error("no such service");
}

ServiceInfo CurrentDailymotion() {
  ServiceInfo service = CurrentFromClassic("dailymotion");
  service.hasProfile = true;
  service.categoryRequired = true;  // publishing without a channel is refused
  service.uploadRefusal = "Dailymotion was not signed in";
  service.privacyPublic = "public";
  service.privacyPrivate = "private";
  service.privacyUnlisted = "unlisted";  // private on Dailymotion: open to those given the address
  return service;
}

// Facebook publishes to a Page the person manages; its user name is the Page's id. Its
// long-lived user token is what can be kept.
ServiceInfo CurrentFacebook() {
  ServiceInfo service = CurrentFromClassic("facebook");
  service.currentKeepsRefreshToken = true;
  service.tokenAddress = "https://graph.facebook.com/me";
  service.hasProfile = true;
  service.uploadRefusal = "Facebook was not signed in";
  service.privacyPublic = "";  // a Page's videos are public
  service.privacyPrivate = "";
  service.privacyUnlisted = nullptr;
  return service;
}

// Vimeo's kept access token is checked at /oauth/verify; a redirect the browser hands over must
// be whole (a bare code carries no state). Today's Vimeo names the account and offers unlisted
// videos.
ServiceInfo CurrentVimeo() {
  ServiceInfo service = CurrentFromClassic("vimeo");
  service.bareAnswerPrefix = nullptr;
  service.hasProfile = true;
  service.uploadRefusal = "Vimeo was not signed in";
  service.privacyPublic = "public";
  service.privacyPrivate = "private";
  service.privacyUnlisted = "unlisted";
  service.tokenAddress = "https://api.vimeo.com/oauth/verify";
  return service;
}

// YouTube signs in through the library's loopback listener: the answer is the address the
// browser reaches there (a title or a bare code carries no state); tokens and categories are on
// today's hosts.
ServiceInfo CurrentYouTube() {
  ServiceInfo service = CurrentFromClassic("youtube");
  service.redirectForm = RedirectForm::kAddress;
  service.bareAnswerPrefix = nullptr;
  service.uploadRefusal = "YouTube was not signed in";
  service.tokenAddress = "https://oauth2.googleapis.com/token";
  service.categoryAddress = nullptr;  // the list needs the application's key or a sign-in
  service.playlistAddress = nullptr;  // the classic feed knows none of today's playlists
  return service;
}

}  // namespace

const std::vector<ServiceInfo>& CurrentServices() {
  static const std::vector<ServiceInfo> services = {
      CurrentDailymotion(),
      CurrentFacebook(),
      CurrentVimeo(),
      CurrentYouTube(),
  };
  return services;
}

}  // namespace cli
