// oauth_token.h - POST /oauth/token: an authorization code or a refresh token for an access token,
// answered as compact JSON, refused in the OAuth 2.0 error form.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

Response TokenEndpoint(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
