// current_token.h - today's Graph token endpoint (GET /vN.N/oauth/access_token): a code for a
// user token, or a user token for a long-lived one, answered as JSON.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

// client_id, redirect_uri, client_secret and code give a short-lived user token;
// grant_type=fb_exchange_token with client_id, client_secret and fb_exchange_token gives a
// long-lived one. {"access_token","token_type":"bearer","expires_in"}.
Response ExchangeCurrentToken(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::facebook
