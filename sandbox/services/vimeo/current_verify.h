// current_verify.h - a bearer token checked (GET /oauth/verify) and revoked (DELETE /tokens).
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::vimeo {

// 200 with the token's scope, user and app; 401 (error 8003) for a token not valid.
Response VerifyToken(const Request& request, ServiceContext& context);

// 204; the token is no longer valid.
Response RevokeToken(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::vimeo
