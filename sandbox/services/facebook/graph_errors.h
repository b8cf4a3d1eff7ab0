// graph_errors.h - error answers in the Graph API's JSON form.
#pragma once

#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::facebook {

// {"error":{"message":...,"type":...,"code":...,"fbtrace_id":...}} with a fresh trace id.
Response GraphError(const std::string& message, const std::string& type, int code,
                    int status = 400);
// An OAuthException with code 100 (bad parameters, credentials or code).
Response OAuthError(const std::string& message);
// An OAuthException with code 190 and the WWW-Authenticate header Facebook adds for bad tokens.
Response InvalidTokenError(const std::string& detail);
// A GraphMethodException with code 100 (a request the method cannot take).
Response MethodError(const std::string& message);
// 403, code 200: the token was granted without the permission the call needs.
Response PermissionError(const std::string& permission);
// A path the Graph API does not have: 404 (#803) for an unknown object, 400 for a method or
// path components the user node does not have.
Response UnknownPathError(const Request& request);

}  // namespace onlineupload::sandbox::facebook
