// graph_errors.cpp - error answers in the Graph API's JSON form.
#include "sandbox/services/facebook/graph_errors.h"

#include <cctype>
#include <mutex>
#include <random>

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

// The id under which Facebook's support would find the failed call: 11 characters.
std::string NewTraceId() {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
  std::string id(11, ' ');
  for (char& c : id) c = kAlphabet[pick(generator)];
  return id;
}

}  // namespace

Response GraphError(const std::string& message, const std::string& type, int code, int status) {
  return JsonResponse(status, "{\"error\":{\"message\":" + JsonString(message) + ",\"type\":" +
                                  JsonString(type) + ",\"code\":" + std::to_string(code) +
                                  ",\"fbtrace_id\":" + JsonString(NewTraceId()) + "}}");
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

Response PermissionError(const std::string& permission) {
  return GraphError("(#200) Requires extended permission: " + permission, "OAuthException", 200,
                    403);
}

Response UnknownPathError(const Request& request) {
  const std::string path = request.path.size() > 1 ? request.path : "/";
  const size_t second = path.find('/', 1);
  const std::string object = path.substr(1, second == std::string::npos ? path.npos : second - 1);
  if (object != "me") {
    return GraphError("(#803) Some of the aliases you requested do not exist: " + object,
                      "OAuthException", 803, 404);
  }
  if (second == std::string::npos || second + 1 == path.size()) {
    std::string method = request.method;
    for (char& c : method) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return MethodError("Unsupported " + method + " request. Object with ID 'me' does not " +
                       "support this operation.");
  }
  return GraphError("Unknown path components: " + path.substr(second), "OAuthException", 2500);
}

}  // namespace onlineupload::sandbox::facebook
