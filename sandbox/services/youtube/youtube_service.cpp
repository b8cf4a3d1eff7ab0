// youtube_service.cpp - the emulated Google and YouTube: sign-in and tokens on the accounts host,
// token information on the APIs host, categories, profiles and playlists on the data API host,
// uploads on the upload host, watch pages on the web host; and today's sign-in, OAuth endpoints
// and Data API v3 beside them.
#include "sandbox/services/youtube/youtube_service.h"

#include "sandbox/responses.h"
#include "sandbox/services/youtube/category_document.h"
#include "sandbox/services/youtube/current_authorize.h"
#include "sandbox/services/youtube/current_data_api.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/current_token.h"
#include "sandbox/services/youtube/gdata_auth.h"
#include "sandbox/services/youtube/gdata_errors.h"
#include "sandbox/services/youtube/google_consent.h"
#include "sandbox/services/youtube/google_json.h"
#include "sandbox/services/youtube/google_token.h"
#include "sandbox/services/youtube/playlists.h"
#include "sandbox/services/youtube/user_profile.h"
#include "sandbox/services/youtube/video_upload.h"
#include "sandbox/services/youtube/watch_page.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// The decoded segments of a path; nullopt when one does not decode.
std::optional<std::vector<std::string>> Segments(const std::string& path) {
  std::vector<std::string> segments;
  size_t start = 1;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const auto segment = PercentDecode(path.substr(start, end - start), false);
    if (!segment) return std::nullopt;
    segments.push_back(*segment);
    start = end + 1;
  }
  return segments;
}

bool IsFeedPath(const std::vector<std::string>& segments, size_t length, const char* kind) {
  return segments.size() == length && segments[0] == "feeds" && segments[1] == "api" &&
         segments[2] == kind;
}

std::optional<Response> AccountsPage(const Request& request, ServiceContext& context) {
  if (request.path == "/o/oauth2/auth") return AuthorizationPage(request, context);
  if (request.path == kCurrentAuthorizePath) return CurrentAuthorizationPage(request, context);
  if (request.path == kApprovalPath) return ApprovalPage(request);
  if (request.path != "/o/oauth2/token") return std::nullopt;
  if (!request.secure) return TokenEndpointError(403, "invalid_request", "HTTPS is required.");
  return TokenEndpoint(request, context);
}

Response ApisCall(const Request& request, ServiceContext& context) {
  if (request.path != "/oauth2/v1/tokeninfo") {
    return JsonResponse(
        404,
        TokenInfoJson(
            {{"error", TokenInfoJson({{"code", "404"}, {"message", JsonString("Not Found")}})}}));
  }
  if (!request.secure)
    return JsonResponse(403,
                        TokenInfoJson({{"error", JsonString("invalid_request")},
                                       {"error_description", JsonString("HTTPS is required.")}}));
  return TokenInfo(request, context);
}

}  // namespace

std::string YouTubeService::Name() const { return kServiceName; }

std::vector<std::string> YouTubeService::Hosts() const {
  return {kAccountsHost, kApisHost,  kDataApiHost,    kUploadHost,
          kWebHost,      kOAuthHost, kYouTubeApisHost};
}

std::vector<Account> YouTubeService::DemoAccounts() const { return youtube::DemoAccounts(); }

std::vector<std::string> YouTubeService::DemoCredentials() const {
  const Application& application = DemoApplication();
  std::string users = "user names:";
  for (const Account& account : youtube::DemoAccounts())
    users += " " + UserNameOf(account) + " (" + account.name + ")";
  return {"client id " + application.clientId + ", secret " + application.clientSecret +
              ", developer key " + application.developerKey,
          users};
}

std::optional<Response> YouTubeService::Handle(const Request& request, ServiceContext& context) {
  const std::string host = request.Host();
  if (host == kAccountsHost) return AccountsPage(request, context);
  if (host == kOAuthHost) return CurrentOAuthCall(request, context);
  if (host == kApisHost || host == kYouTubeApisHost) {
    if (auto answer = CurrentDataApiCall(request, context, currentPlaylists, currentUploads))
      return answer;
    if (host == kApisHost) return ApisCall(request, context);
    return ApiError(404, "notFound", "Not Found");
  }
  if (host == kWebHost) {
    if (request.path == "/watch") return WatchPage(request, context);
    return std::nullopt;
  }
  return DataApiCall(request, context, host == kUploadHost);
}

Response YouTubeService::DataApiCall(const Request& request, ServiceContext& context,
                                     bool uploadHost) {
  if (auto refused = RefuseTokenInTheClear(request)) return *refused;
  const auto segments = Segments(request.path);
  if (!segments) return GDataError(400, "GData", "InvalidRequestUriException", "Malformed path.");
  const std::vector<std::string>& path = *segments;
  if (uploadHost) {
    if (IsFeedPath(path, 5, "users") && path[4] == "uploads")
      return UploadVideo(request, context, path[3]);
    return NotFoundError("No upload address " + request.path);
  }
  if (request.path == "/schemas/2007/categories.cat") return CategoryDocument();
  if (IsFeedPath(path, 4, "users")) return UserProfile(request, context, path[3]);
  if (IsFeedPath(path, 5, "users") && path[4] == "playlists") {
    if (request.method == "GET") return UserPlaylists(request, context, playlists, path[3]);
    if (path[3] != "default")
      return GDataError(403, "GData", "ServiceForbiddenException", "Post to users/default.");
    return CreatePlaylist(request, context, playlists);
  }
  if (IsFeedPath(path, 4, "playlists")) return PlaylistCall(request, context, playlists, path[3]);
  return NotFoundError("No feed " + request.path);
}

std::optional<std::string> YouTubeService::FollowConsent(const Request& dialog, bool allow,
                                                         const std::string& account,
                                                         ServiceContext& context) {
  if (dialog.Host() != kAccountsHost) return std::nullopt;
  if (dialog.path == kCurrentAuthorizePath)
    return CurrentAuthorizationDecision(dialog, allow, account, context);
  if (dialog.path != "/o/oauth2/auth") return std::nullopt;
  return DecideAuthorization(dialog, allow, account, context);
}

std::string YouTubeService::WatchUrl(const StoredVideo& video) const {
  return WatchPageAddress(video.id);
}

}  // namespace onlineupload::sandbox::youtube
