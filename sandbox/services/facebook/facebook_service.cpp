// facebook_service.cpp - the emulated Facebook: sign-in dialog on the web host, token exchange and
// /me on the Graph API host, video uploads on the Graph video host, video pages.
#include "sandbox/services/facebook/facebook_service.h"

#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_me.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/services/facebook/oauth_dialog.h"
#include "sandbox/services/facebook/video_page.h"
#include "sandbox/services/facebook/video_upload.h"

namespace onlineupload::sandbox::facebook {
namespace {

std::optional<Response> WebPage(const Request& request, ServiceContext& context) {
  if (request.path == "/dialog/oauth") return OAuthDialog(request, context);
  if (request.path == kLoginSuccessPath) return LoginSuccessPage();
  if (request.path == "/video/video.php") return VideoPage(request, context);
  return std::nullopt;
}

// The Graph hosts carry tokens and secrets, so their calls are answered only over TLS; every
// answer there, an unknown path's included, is a Graph JSON document.
std::optional<Response> GraphCall(const Request& request, ServiceContext& context, bool videoHost) {
  using Endpoint = Response (*)(const Request&, ServiceContext&);
  Endpoint endpoint = nullptr;
  if (videoHost && request.path == "/me/videos") endpoint = UploadVideo;
  if (!videoHost && request.path == "/oauth/access_token") endpoint = ExchangeCode;
  if (!videoHost && request.path == "/me") endpoint = Me;
  if (endpoint == nullptr) return UnknownPathError(request);
  if (!request.secure) return MethodError("(#100) The Graph API is served over HTTPS only.");
  return endpoint(request, context);
}

}  // namespace

std::string FacebookService::Name() const { return kServiceName; }

std::vector<std::string> FacebookService::Hosts() const {
  return {kWebHost, kGraphHost, kGraphVideoHost};
}

std::vector<Account> FacebookService::DemoAccounts() const { return facebook::DemoAccounts(); }

std::vector<std::string> FacebookService::DemoCredentials() const {
  const Application& application = DemoApplication();
  return {"application id " + application.id + ", key " + application.key + ", secret " +
          application.secret};
}

std::optional<Response> FacebookService::Handle(const Request& request, ServiceContext& context) {
  const std::string host = request.Host();
  if (host == kWebHost) return WebPage(request, context);
  return GraphCall(request, context, host == kGraphVideoHost);
}

std::optional<std::string> FacebookService::FollowConsent(const Request& dialog, bool allow,
                                                          const std::string& account,
                                                          ServiceContext& context) {
  if (dialog.Host() != kWebHost || dialog.path != "/dialog/oauth") return std::nullopt;
  return DecideOAuthDialog(dialog, allow, account, context);
}

std::string FacebookService::WatchUrl(const StoredVideo& video) const {
  return VideoPageAddress(video.id);
}

}  // namespace onlineupload::sandbox::facebook
