// graph_errors.h - error answers in the Graph API's JSON form.
#pragma once

#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::facebook {

// 400 {"error":{"message":...,"type":...,"code":...}}
Response GraphError(const std::string& message, const std::string& type, int code);
// An OAuthException with code 100 (bad parameters, credentials or code).
Response OAuthError(const std::string& message);
// An OAuthException with code 190 and the WWW-Authenticate header Facebook adds for bad tokens.
Response InvalidTokenError(const std::string& detail);
// A GraphMethodException with code 100 (a request the method cannot take).
Response MethodError(const std::string& message);

}  // namespace onlineupload::sandbox::facebook
