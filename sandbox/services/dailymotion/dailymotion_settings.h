// dailymotion_settings.h - what the emulated Dailymotion knows: its hosts, the demo application,
// the registered redirect address, lifetimes, scopes, channels and the demo accounts.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/store.h"

namespace onlineupload::sandbox::dailymotion {

inline constexpr const char* kServiceName = "dailymotion";
inline constexpr const char* kApiHost = "api.dailymotion.com";
inline constexpr const char* kWebHost = "www.dailymotion.com";
inline constexpr const char* kUploadHost = "upload.dailymotion.com";

// The one registered application: the library's built-in defaults.
struct Application {
  std::string key;     // client_id
  std::string secret;  // client_secret
  std::string name;
  std::string redirectUri;  // the only redirect address allowed
  // The callback the key is registered with for today's API, whose sign-in lives on the web
  // host: HTTPS, as every callback of a key made today.
  std::string currentRedirectUri;
};
const Application& DemoApplication();

inline constexpr std::chrono::seconds kCodeLifetime{600};
inline constexpr std::chrono::seconds kAccessTokenLifetime{36000};
inline constexpr std::chrono::seconds kUploadLifetime{86400};  // upload addresses and files

// Scopes an application may ask for; "write" (or "manage_videos") lets it upload and edit.
bool IsKnownScope(std::string_view scope);
bool AllowsWriting(std::string_view grantedScopes);
// Today's scopes ("read" and "write" are gone); uploading needs manage_videos.
bool IsCurrentScope(std::string_view scope);
bool HasScope(std::string_view grantedScopes, std::string_view scope);

struct Channel {
  std::string id;
  std::string name;
  std::string description;
};
const std::vector<Channel>& Channels();
bool IsChannel(std::string_view id);

std::vector<Account> DemoAccounts();

}  // namespace onlineupload::sandbox::dailymotion
