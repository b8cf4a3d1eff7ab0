// current_token.h - Google's today's OAuth endpoints on oauth2.googleapis.com: /token (code
// exchange with PKCE, refresh), /tokeninfo and /revoke.
#pragma once

#include <optional>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

inline constexpr const char* kOAuthHost = "oauth2.googleapis.com";

// The answer for a request to the OAuth host; nullopt for a path it does not have.
std::optional<Response> CurrentOAuthCall(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::youtube
