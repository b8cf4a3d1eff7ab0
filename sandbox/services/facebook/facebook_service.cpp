// facebook_service.cpp - the emulated Facebook: sign-in dialog on the web host, token exchange and
// /me on the Graph API host, video uploads on the Graph video host, video pages; and today's
// versioned Graph API beside them (Pages, upload sessions, Page videos).
#include "sandbox/services/facebook/facebook_service.h"

#include "sandbox/generation.h"
#include "sandbox/services/facebook/current_graph.h"
#include "sandbox/services/facebook/current_publish.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_me.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/services/facebook/oauth_dialog.h"
#include "sandbox/services/facebook/video_page.h"
#include "sandbox/services/facebook/video_upload.h"

namespace onlineupload::sandbox::facebook {
namespace {

// "/PAGE_ID/videos/VIDEO_ID/": the page of a video published on a Page; empty otherwise.
std::string PageVideoId(const std::string& path) {
  const size_t videos = path.find("/videos/");
  if (videos == std::string::npos || videos == 0) return "";
  std::string id = path.substr(videos + 8);
  if (id.ends_with('/')) id.pop_back();
  return id.find('/') == std::string::npos ? id : "";
}

std::optional<Response> WebPage(const Request& request, ServiceContext& context) {
  if (request.path == "/dialog/oauth" || VersionedRest(request.path) == "dialog/oauth")
    return OAuthDialog(request, context);
  if (const std::string id = PageVideoId(request.path); !id.empty())
    return VideoPageOf(id, context);
  if (request.path == kLoginSuccessPath) return LoginSuccessPage();
  if (request.path == "/video/video.php") return VideoPage(request, context);
  return std::nullopt;
}

// The Graph hosts carry tokens and secrets, so their calls are answered only over TLS; every
// answer there, an unknown path's included, is a Graph JSON document.
std::optional<Response> GraphCall(const Request& request, ServiceContext& context, bool videoHost,
                                  CurrentUploads& uploads) {
  if (auto current = CurrentGraphCall(request, context, uploads)) return current;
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
  return GraphCall(request, context, host == kGraphVideoHost, uploads);
}

std::optional<std::string> FacebookService::FollowConsent(const Request& dialog, bool allow,
                                                          const std::string& account,
                                                          ServiceContext& context) {
  if (dialog.Host() != kWebHost ||
      (dialog.path != "/dialog/oauth" && VersionedRest(dialog.path) != "dialog/oauth"))
    return std::nullopt;
  return DecideOAuthDialog(dialog, allow, account, context);
}

std::string FacebookService::WatchUrl(const StoredVideo& video) const {
  if (GenerationOf(video) == kCurrentGeneration) return PageVideoAddress(video.accountId, video.id);
  return VideoPageAddress(video.id);
}

}  // namespace onlineupload::sandbox::facebook
