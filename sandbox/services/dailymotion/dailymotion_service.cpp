// dailymotion_service.cpp - the emulated Dailymotion: OAuth 2.0 and the REST API on the API host,
// the upload server, the redirect page and watch pages on the web host.
#include "sandbox/services/dailymotion/dailymotion_service.h"

#include "sandbox/generation.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/channels.h"
#include "sandbox/services/dailymotion/current_me.h"
#include "sandbox/services/dailymotion/current_video_create.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/services/dailymotion/file_upload.h"
#include "sandbox/services/dailymotion/oauth_authorize.h"
#include "sandbox/services/dailymotion/oauth_token.h"
#include "sandbox/services/dailymotion/upload_server.h"
#include "sandbox/services/dailymotion/video_create.h"
#include "sandbox/services/dailymotion/video_object.h"
#include "sandbox/services/dailymotion/web_pages.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

Response NotFound() { return ApiError(404, "not_found", "Not found: no such object or method."); }

// Everything but the public channel list carries codes, secrets or tokens: TLS only.
Response ApiCall(const Request& request, ServiceContext& context) {
  if (request.path == "/channels") return ChannelList(request, context);
  using Endpoint = Response (*)(const Request&, ServiceContext&);
  Endpoint endpoint = nullptr;
  if (request.path == "/oauth/authorize") endpoint = AuthorizePage;
  if (request.path == "/oauth/token") endpoint = TokenEndpoint;
  if (request.path == "/file/upload") endpoint = FileUploadAddress;
  if (request.path == "/videos") endpoint = CreateVideo;
  if (request.path == "/me") endpoint = CurrentMe;
  if (request.path == "/me/videos") endpoint = CreateCurrentVideo;
  const bool videoObject = request.path.starts_with("/video/") && request.path.size() > 7 &&
                           request.path.find('/', 7) == std::string::npos;
  if (endpoint == nullptr && !videoObject) return NotFound();
  if (!request.secure)
    return ApiError(400, "invalid_request", "This call is served over HTTPS only.");
  if (videoObject) {
    const std::string id = request.path.substr(7);
    return VideoObject(request, PercentDecode(id, false).value_or(id), context);
  }
  return endpoint(request, context);
}

Response UploadHost(const Request& request, ServiceContext& context) {
  // The hostile mode's upload addresses carry one more segment behind "/upload".
  if (request.path == "/upload" ||
      (context.store.Hostile().On() && request.path.starts_with("/upload/")))
    return ReceiveUpload(request, context);
  return NotFound();
}

}  // namespace

std::string DailymotionService::Name() const { return kServiceName; }

std::vector<std::string> DailymotionService::Hosts() const {
  return {kApiHost, kWebHost, kUploadHost};
}

std::vector<Account> DailymotionService::DemoAccounts() const {
  return dailymotion::DemoAccounts();
}

std::vector<std::string> DailymotionService::DemoCredentials() const {
  const Application& application = DemoApplication();
  return {"API key " + application.key + ", secret " + application.secret + ", redirect " +
              application.redirectUri,
          "  today's API: sign-in at https://www.dailymotion.com/oauth/authorize, redirect " +
              application.currentRedirectUri};
}

std::optional<Response> DailymotionService::Handle(const Request& request,
                                                   ServiceContext& context) {
  const std::string host = request.Host();
  if (host == kWebHost) {
    // Today's sign-in page is on the web host; it carries a client's key, so TLS only.
    if (request.path == "/oauth/authorize") {
      if (!request.secure)
        return ApiError(400, "invalid_request", "This page is served over HTTPS only.");
      return CurrentAuthorizePage(request, context);
    }
    return WebPage(request, context);
  }
  if (host == kUploadHost) return UploadHost(request, context);
  return ApiCall(request, context);
}

std::optional<std::string> DailymotionService::FollowConsent(const Request& dialog, bool allow,
                                                             const std::string& account,
                                                             ServiceContext& context) {
  if (dialog.path != "/oauth/authorize") return std::nullopt;
  if (dialog.Host() == kWebHost) return DecideCurrentAuthorization(dialog, allow, account, context);
  if (dialog.Host() != kApiHost) return std::nullopt;
  return DecideAuthorization(dialog, allow, account, context);
}

std::string DailymotionService::WatchUrl(const StoredVideo& video) const {
  if (GenerationOf(video) != kCurrentGeneration) return WatchPageAddress(video.id);
  const auto privateId = video.metadata.find("private_id");
  const bool byPrivateId = privateId != video.metadata.end() && !privateId->second.empty();
  return std::string("https://") + kWebHost + "/video/" +
         (byPrivateId ? privateId->second : video.id);
}

}  // namespace onlineupload::sandbox::dailymotion
