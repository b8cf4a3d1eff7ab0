// current_errors.h - the error answers of Google's today's endpoints: the APIs' JSON error
// object and the OAuth endpoints' error pair.
#pragma once

#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::youtube {

// {"error":{"code","message","errors":[{"message","domain","reason"}],"status"}}; a 401 also
// carries WWW-Authenticate: Bearer ... error="invalid_token".
Response ApiError(int status, const std::string& reason, const std::string& message,
                  const std::string& domain = "global");

// {"error": "...", "error_description": "..."} as the token endpoint answers.
Response OAuthError(int status, const std::string& error, const std::string& description);

}  // namespace onlineupload::sandbox::youtube
