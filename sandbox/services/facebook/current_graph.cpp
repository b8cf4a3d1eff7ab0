// current_graph.cpp - today's versioned Graph API (/vN.N/...): which endpoint answers a path.
#include "sandbox/services/facebook/current_graph.h"

#include "sandbox/services/facebook/current_pages.h"
#include "sandbox/services/facebook/current_publish.h"
#include "sandbox/services/facebook/current_token.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_me.h"

namespace onlineupload::sandbox::facebook {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> VersionedRest(std::string_view path) {
  if (!path.starts_with("/v")) return std::nullopt;
  const size_t slash = path.find('/', 2);
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view version = path.substr(2, slash - 2);
  const size_t dot = version.find('.');
  if (dot == std::string_view::npos || !AllDigits(version.substr(0, dot)) ||
      !AllDigits(version.substr(dot + 1)))
    return std::nullopt;
  return std::string(path.substr(slash + 1));
}

std::optional<Response> CurrentGraphCall(const Request& request, ServiceContext& context,
                                         CurrentUploads& uploads) {
  const std::optional<std::string> rest = VersionedRest(request.path);
  if (!rest) return std::nullopt;
  if (!request.secure) return MethodError("(#100) The Graph API is served over HTTPS only.");
  if (*rest == "oauth/access_token") return ExchangeCurrentToken(request, context);
  if (*rest == "me") return Me(request, context);
  if (*rest == "me/accounts") return MyPages(request, context);
  if (rest->starts_with("upload:")) return uploads.Transfer(request, context, rest->substr(7));
  const size_t slash = rest->find('/');
  const std::string node = rest->substr(0, slash);
  const std::string edge = slash == std::string::npos ? "" : rest->substr(slash + 1);
  if (AllDigits(node) && edge == "uploads") return uploads.Start(request, context, node);
  if (AllDigits(node) && edge == "videos") return PublishPageVideo(request, context, uploads, node);
  if (AllDigits(node) && slash == std::string::npos) return VideoNode(request, context, node);
  Request unversioned = request;  // the error names the path's node, not its version
  unversioned.path = "/" + *rest;
  return UnknownPathError(unversioned);
}

}  // namespace onlineupload::sandbox::facebook
