// catalog.cpp - every emulated service the sandbox installs by default; a new service adds its
// line here.
#include "sandbox/services/catalog.h"

#include "sandbox/services/dailymotion/dailymotion_service.h"
#include "sandbox/services/facebook/facebook_service.h"
#include "sandbox/services/vimeo/vimeo_service.h"
#include "sandbox/services/youtube/youtube_service.h"

namespace onlineupload::sandbox {

std::vector<std::unique_ptr<EmulatedService>> MakeDefaultServices() {
  std::vector<std::unique_ptr<EmulatedService>> services;
  services.push_back(std::make_unique<facebook::FacebookService>());
  services.push_back(std::make_unique<dailymotion::DailymotionService>());
  services.push_back(std::make_unique<vimeo::VimeoService>());
  services.push_back(std::make_unique<youtube::YouTubeService>());
  return services;
}

}  // namespace onlineupload::sandbox
