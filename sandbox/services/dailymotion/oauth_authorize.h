// oauth_authorize.h - Dailymotion's authorization page: its checks, the consent page, and the
// redirect address that Allow and Deny lead to; the classic one on the API host, today's on the
// web host.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// GET /oauth/authorize: the consent page; a 400 error page for an unknown application or a
// redirect address other than the registered one; other faults go back to the redirect address.
Response AuthorizePage(const Request& request, ServiceContext& context);

// The redirect address with "code=...&scope=..." (allow) or "error=access_denied&..." (deny),
// each with the state handed back; nullopt when the request has no valid client and redirect or
// the account is unknown.
std::optional<std::string> DecideAuthorization(const Request& dialog, bool allow,
                                               const std::string& account, ServiceContext& context);

// The same on the web host for today's API: only today's scopes (one at least) and the key's
// callback for today's API; the grants it leads to are of the current generation.
Response CurrentAuthorizePage(const Request& request, ServiceContext& context);
std::optional<std::string> DecideCurrentAuthorization(const Request& dialog, bool allow,
                                                      const std::string& account,
                                                      ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
