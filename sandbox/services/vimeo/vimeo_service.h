// vimeo_service.h - the emulated Vimeo: OAuth 1.0a token endpoints and authorisation page, the
// REST API, the upload host, watch pages; and today's API with its tus upload host.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/current_uploads.h"
#include "sandbox/services/vimeo/oauth_verifier.h"
#include "sandbox/services/vimeo/upload_tickets.h"

namespace onlineupload::sandbox::vimeo {

class VimeoService : public EmulatedService {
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
  std::optional<Response> SitePage(const Request& request, ServiceContext& context);

  OAuthVerifier verifier;
  TicketTable tickets;
  CurrentUploads currentUploads;
};

}  // namespace onlineupload::sandbox::vimeo
