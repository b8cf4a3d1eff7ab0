// graph_errors.cpp - error answers in the Graph API's JSON form.
#include "sandbox/services/facebook/graph_errors.h"

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {

Response GraphError(const std::string& message, const std::string& type, int code) {
  return JsonResponse(400, "{\"error\":{\"message\":" + JsonString(message) + ",\"type\":" +
                               JsonString(type) + ",\"code\":" + std::to_string(code) + "}}");
}

Response OAuthError(const std::string& message) {
  return GraphError(message, "OAuthException", 100);
}

Response InvalidTokenError(const std::string& detail) {
  const std::string message = "Error validating access token: " + detail;
  Response response = GraphError(message, "OAuthException", 190);
  response.headers.push_back(
      {"WWW-Authenticate", "OAuth \"Facebook Platform\" \"invalid_token\" \"" + message + "\""});
  return response;
}

Response MethodError(const std::string& message) {
  return GraphError(message, "GraphMethodException", 100);
}

}  // namespace onlineupload::sandbox::facebook
