// current_graph.h - today's versioned Graph API (/vN.N/...): which endpoint answers a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sandbox/emulated_service.h"
#include "sandbox/services/facebook/current_uploads.h"

namespace onlineupload::sandbox::facebook {

// The path behind a version prefix "/vN.N/" (e.g. "me/accounts" for "/v21.0/me/accounts");
// nullopt for a path without one.
std::optional<std::string> VersionedRest(std::string_view path);

// The answer of a versioned Graph call on graph.facebook.com or graph-video.facebook.com;
// nullopt when path carries no version (a classic call).
std::optional<Response> CurrentGraphCall(const Request& request, ServiceContext& context,
                                         CurrentUploads& uploads);

}  // namespace onlineupload::sandbox::facebook
