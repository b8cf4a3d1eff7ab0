// gdata_auth.h - what the YouTube data API checks of a caller: the Bearer token, that a token
// never arrives over plain HTTP, and the developer key.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// The access token a request carries: "Authorization: Bearer …" or the access_token query
// parameter; nullopt when it carries none.
std::optional<std::string> BearerToken(const Request& request);

// A request over plain HTTP that carries a token is refused (403) without looking at the token.
std::optional<Response> RefuseTokenInTheClear(const Request& request);

// The account of a valid token with the YouTube scope; otherwise *refusal (401).
std::optional<Account> AuthenticatedUser(const Request& request, ServiceContext& context,
                                         Response* refusal);

// True when "X-GData-Key: key=…" (or the key query parameter) names the demo application's
// developer key; otherwise *refusal (403).
bool DeveloperKeyAccepted(const Request& request, Response* refusal);

}  // namespace onlineupload::sandbox::youtube
