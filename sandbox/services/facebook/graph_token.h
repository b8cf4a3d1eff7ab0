// graph_token.h - the Graph API's token endpoint and the access-token check of its other calls.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

// POST /oauth/access_token (form body) or GET with the same query: a code for an access token,
// answered as "access_token=...&expires=..." form text.
Response ExchangeCode(const Request& request, ServiceContext& context);

// The account whose access token the request carries (query, Authorization header, or
// bodyToken from the request's body); otherwise *refusal is the Graph API's answer (code 190
// for a bad or expired token). *grant receives the token's grant.
std::optional<Account> AuthenticatedAccount(const Request& request, ServiceContext& context,
                                            Response* refusal,
                                            const std::string* bodyToken = nullptr,
                                            Grant* grant = nullptr);

// Whether a granted scope ("a,b" or "a b") holds permission.
bool ScopeIncludes(const std::string& scope, const std::string& permission);

}  // namespace onlineupload::sandbox::facebook
