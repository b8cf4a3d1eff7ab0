// current_errors.cpp - the error answers of Google's today's endpoints: the APIs' JSON error
// object and the OAuth endpoints' error pair.
#include "sandbox/services/youtube/current_errors.h"

#include <nlohmann/json.hpp>

#include "sandbox/responses.h"

namespace onlineupload::sandbox::youtube {
namespace {

const char* StatusName(int status) {
  switch (status) {
    case 400:
      return "INVALID_ARGUMENT";
    case 401:
      return "UNAUTHENTICATED";
    case 403:
      return "PERMISSION_DENIED";
    case 404:
      return "NOT_FOUND";
    case 405:
      return "METHOD_NOT_ALLOWED";
    case 409:
      return "ALREADY_EXISTS";
    default:
      return "UNKNOWN";
  }
}

}  // namespace

Response ApiError(int status, const std::string& reason, const std::string& message,
                  const std::string& domain) {
  nlohmann::json detail = {{"message", message}, {"domain", domain}, {"reason", reason}};
  if (status == 401) {
    detail["location"] = "Authorization";
    detail["locationType"] = "header";
  }
  const nlohmann::json error = {{"error",
                                 {{"code", status},
                                  {"message", message},
                                  {"errors", nlohmann::json::array({detail})},
                                  {"status", StatusName(status)}}}};
  Response response = JsonResponse(status, error.dump(2));
  if (status == 401) {
    response.headers.push_back(
        {"WWW-Authenticate",
         "Bearer realm=\"https://accounts.google.com/\", error=\"invalid_token\""});
  }
  return response;
}

Response OAuthError(int status, const std::string& error, const std::string& description) {
  const nlohmann::json body = {{"error", error}, {"error_description", description}};
  return JsonResponse(status, body.dump(2));
}

}  // namespace onlineupload::sandbox::youtube
