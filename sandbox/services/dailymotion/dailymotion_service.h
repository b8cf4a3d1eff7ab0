// dailymotion_service.h - the emulated Dailymotion: OAuth 2.0 and the REST API on the API host,
// the upload server, the redirect page and watch pages on the web host.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

class DailymotionService : public EmulatedService {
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
};

}  // namespace onlineupload::sandbox::dailymotion
