// vimeo_service.cpp - the emulated Vimeo: OAuth 1.0a token endpoints and authorisation page, the
// REST API, the upload host, watch pages; and today's API with its tus upload host.
#include "sandbox/services/vimeo/vimeo_service.h"

#include "sandbox/services/vimeo/authorize_page.h"
#include "sandbox/services/vimeo/current_api.h"
#include "sandbox/services/vimeo/current_authorize.h"
#include "sandbox/services/vimeo/current_settings.h"
#include "sandbox/services/vimeo/oauth_tokens.h"
#include "sandbox/services/vimeo/rest_api.h"
#include "sandbox/services/vimeo/upload_endpoint.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/services/vimeo/watch_page.h"

namespace onlineupload::sandbox::vimeo {
std::string VimeoService::Name() const { return kServiceName; }

std::vector<std::string> VimeoService::Hosts() const {
  return {kSiteHost, kUploadHost, kApiHost, kTusHost};
}

std::vector<Account> VimeoService::DemoAccounts() const { return vimeo::DemoAccounts(); }

std::vector<std::string> VimeoService::DemoCredentials() const {
  return {"consumer key " + DemoConsumer().key + ", secret " + DemoConsumer().secret,
          std::string("REST API http://") + kSiteHost + kRestPath + ", uploads to http://" +
              kUploadHost + "/upload",
          std::string("today's API https://") + kApiHost + ", client id " +
              DemoApplication().clientId + ", redirect " + DemoApplication().redirectUris[0]};
}

std::optional<Response> VimeoService::SitePage(const Request& request, ServiceContext& context) {
  if (request.path == "/oauth/request_token") return IssueRequestToken(request, context, verifier);
  if (request.path == "/oauth/access_token") return IssueAccessToken(request, context, verifier);
  if (request.path == "/oauth/authorize") return AuthorizePage(request, context);
  if (request.path == kConfirmedPath) return ConfirmedPage(request);
  if (request.path == "/") return HomePage();
  if (auto answer = RestApi(request, context, verifier, tickets)) return answer;
  return WatchPage(request, context);
}

std::optional<Response> VimeoService::Handle(const Request& request, ServiceContext& context) {
  const std::string host = request.Host();
  if (host == kUploadHost) return UploadEndpoint(request, tickets, context.store.Hostile());
  if (host == kApiHost) return CurrentApi(request, context, currentUploads);
  if (host == kTusHost) return currentUploads.Answer(request, context.store);
  return SitePage(request, context);
}

std::optional<std::string> VimeoService::FollowConsent(const Request& dialog, bool allow,
                                                       const std::string& account,
                                                       ServiceContext& context) {
  if (dialog.Host() == kApiHost && dialog.path == "/oauth/authorize")
    return DecideCurrentAuthorization(dialog, allow, account, context);
  if (dialog.Host() != kSiteHost || dialog.path != "/oauth/authorize") return std::nullopt;
  return DecideAuthorization(dialog, allow, account, context);
}

std::string VimeoService::WatchUrl(const StoredVideo& video) const {
  return WatchPageAddress(video.id);
}

}  // namespace onlineupload::sandbox::vimeo
