// facebook_service.h - the emulated Facebook: sign-in dialog on the web host, token exchange and
// /me on the Graph API host, video uploads on the Graph video host, video pages.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

class FacebookService : public EmulatedService {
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

}  // namespace onlineupload::sandbox::facebook
