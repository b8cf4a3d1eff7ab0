// current_settings.cpp - what the emulated Vimeo of today's API knows: its hosts, the demo
// application with its registered redirect addresses, the scopes and lifetimes.
#include "sandbox/services/vimeo/current_settings.h"

#include <algorithm>
#include <sstream>

#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

constexpr const char* kLoopbackStart = "http://127.0.0.1";

// http://127.0.0.1:PORT/path without its port.
std::string WithoutLoopbackPort(const std::string& uri) {
  if (!uri.starts_with(std::string(kLoopbackStart) + ":")) return uri;
  const size_t portStart = std::char_traits<char>::length(kLoopbackStart) + 1;
  const size_t portEnd = uri.find_first_not_of("0123456789", portStart);
  if (portEnd == portStart) return uri;
  return kLoopbackStart + (portEnd == std::string::npos ? std::string("/") : uri.substr(portEnd));
}

}  // namespace

const Application& DemoApplication() {
  static const Application application{
      DemoConsumer().key,
      DemoConsumer().secret,
      DemoConsumer().name,
      "/apps/184920",
      {"http://127.0.0.1/vimeo/callback", "vimeo" + DemoConsumer().key + "://auth"}};
  return application;
}

bool IsRegisteredRedirect(const std::string& uri) {
  const std::vector<std::string>& registered = DemoApplication().redirectUris;
  if (std::find(registered.begin(), registered.end(), uri) != registered.end()) return true;
  const std::string portless = WithoutLoopbackPort(uri);
  return portless != uri &&
         std::find(registered.begin(), registered.end(), portless) != registered.end();
}

bool IsKnownScope(const std::string& word) {
  for (const char* known : {"public", "private", "purchased", "create", "edit", "delete",
                            "interact", "upload", "promo_codes", "video_files", "stats", "email"}) {
    if (word == known) return true;
  }
  return false;
}

bool ScopeHas(const std::string& scope, const std::string& word) {
  std::istringstream words(scope);
  std::string each;
  while (words >> each) {
    if (each == word) return true;
  }
  return false;
}

std::string CurrentWatchAddress(const std::string& videoId) {
  return std::string("https://") + kSiteHost + "/" + videoId;
}

}  // namespace onlineupload::sandbox::vimeo
