// google_token.h - Google's token endpoint (code exchange and refresh) and its token information
// endpoint.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// POST /o/oauth2/token with a form body; the client authenticates in the body or with HTTP Basic.
// Answers in Google's spaced JSON: access_token, token_type, expires_in and, for a code,
// refresh_token (unless the sign-in asked for online access).
Response TokenEndpoint(const Request& request, ServiceContext& context);

// GET (query) or POST (form body) /oauth2/v1/tokeninfo?access_token=…: issued_to, audience,
// scope, expires_in (seconds left by the sandbox clock), access_type; 400 invalid_token otherwise.
Response TokenInfo(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::youtube
