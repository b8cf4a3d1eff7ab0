// current_api.cpp - api.vimeo.com, today's API: the sign-in endpoints, /me, videos and tags,
// unknown paths answered in Vimeo's JSON error form.
#include "sandbox/services/vimeo/current_api.h"

#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_authorize.h"
#include "sandbox/services/vimeo/current_bearer.h"
#include "sandbox/services/vimeo/current_tags.h"
#include "sandbox/services/vimeo/current_token.h"
#include "sandbox/services/vimeo/current_user.h"
#include "sandbox/services/vimeo/current_verify.h"
#include "sandbox/services/vimeo/current_videos.h"

namespace onlineupload::sandbox::vimeo {
namespace {

constexpr std::string_view kVideos = "/videos/";

Response NoSuchPath(const Request& request) {
  return VimeoError(404, kNotFound, "The requested page couldn't be found.",
                    "No endpoint " + request.method + " " + request.path + ".");
}

// /me/videos, /videos/ID, /videos/ID/tags[/WORD] for a signed-in caller.
Response VideoCalls(const Request& request, ServiceContext& context, CurrentUploads& uploads) {
  Response refusal;
  const auto caller = BearerCaller(request, context, &refusal);
  if (!caller) return refusal;
  if (request.path == "/me/videos") {
    if (request.method == "POST") return CreateVideo(request, *caller, context, uploads);
    return NoSuchPath(request);
  }
  const std::string rest = request.path.substr(kVideos.size());
  const size_t slash = rest.find('/');
  const std::string id = rest.substr(0, slash);
  if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
    return NoSuchPath(request);
  if (slash == std::string::npos) return VideoResource(request, *caller, id, context, uploads);
  const std::string tail = rest.substr(slash);
  if (tail == "/tags" || tail.starts_with("/tags/"))
    return VideoTags(request, *caller, id, tail.substr(5), context, uploads);
  return NoSuchPath(request);
}

}  // namespace

Response CurrentApi(const Request& request, ServiceContext& context, CurrentUploads& uploads) {
  if (request.path == "/oauth/authorize") return CurrentAuthorizePage(request, context);
  if (request.path == "/oauth/access_token") return ExchangeCode(request, context);
  if (request.path == "/oauth/verify") return VerifyToken(request, context);
  if (request.path == "/tokens") return RevokeToken(request, context);
  if (request.path == "/me") return Me(request, context);
  if (request.path == "/me/videos" || request.path.starts_with(kVideos))
    return VideoCalls(request, context, uploads);
  return NoSuchPath(request);
}

}  // namespace onlineupload::sandbox::vimeo
