// facebook_service.h - the emulated Facebook: sign-in dialog on the web host, token exchange and
// /me on the Graph API host, video uploads on the Graph video host, video pages; and today's
// versioned Graph API beside them (Pages, upload sessions, Page videos).
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/facebook/current_uploads.h"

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

 private:
  CurrentUploads uploads;
};

}  // namespace onlineupload::sandbox::facebook
