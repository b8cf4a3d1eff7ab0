// current_token.h - POST api.vimeo.com/oauth/access_token: an authorization code exchanged for a
// bearer token, the application named by HTTP Basic.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::vimeo {

// The form body (or JSON) grant_type=authorization_code, code, redirect_uri (exactly the one the
// code was issued for); the code is single-use. The answer: access_token, token_type, scope,
// user and app.
Response ExchangeCode(const Request& request, ServiceContext& context);

// The answer's user and app for a token (also what /oauth/verify answers).
Response TokenAnswer(const Grant& token, const Account& account, ServiceContext& context);

}  // namespace onlineupload::sandbox::vimeo
