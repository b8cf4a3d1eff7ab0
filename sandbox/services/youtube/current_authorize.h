// current_authorize.h - Google's today's authorization page for desktop applications
// (/o/oauth2/v2/auth): loopback redirects only, PKCE, no embedded browsers.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

inline constexpr const char* kCurrentAuthorizePath = "/o/oauth2/v2/auth";

// The consent page, or Google's error page for a request it refuses (unknown client, a redirect
// that is not a loopback address, the retired out-of-band redirect, a malformed PKCE challenge,
// a user agent of an embedded browser: 403 disallowed_useragent).
Response CurrentAuthorizationPage(const Request& request, ServiceContext& context);

// Where the browser goes after Allow or Deny: the loopback redirect with code (or
// error=access_denied), the scope and the state; nullopt for a request the page refuses.
std::optional<std::string> CurrentAuthorizationDecision(const Request& dialog, bool allow,
                                                        const std::string& account,
                                                        ServiceContext& context);

}  // namespace onlineupload::sandbox::youtube
