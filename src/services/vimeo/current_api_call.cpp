// current_api_call.cpp - one call to today's Vimeo API: HTTPS, the bearer token, API version 3.4,
// a JSON body; and the video id in a resource address.
#include "services/vimeo/current_api_call.h"

#include "net/header_value.h"
#include "services/vimeo/current_rate_limit.h"
#include "services/vimeo/vimeo_settings.h"

namespace onlineupload::vimeo {

ServiceAnswer CallApi(const ApiCall& call) {
  if (call.token.empty() || !CanStandInHeaderLine(call.token)) return ServiceAnswer{};
  ServiceCall service;
  service.host = kApiHost;
  service.port = 443;
  service.verb = call.verb;
  service.path = call.target;
  service.headers =
      "Authorization: bearer " + call.token + "\nAccept: " + std::string(kApiAccept) + "\n";
  if (!call.json.empty()) service.headers += "Content-Type: application/json\n";
  service.body = call.json;
  service.cancellation = call.cancellation;
  service.answerHeaders = {kRetryAfterHeader, kRateLimitResetHeader};
  return PerformServiceCall(service);
}

std::string IdOfUri(const std::string& uri, std::string_view collection) {
  const std::string start = "/" + std::string(collection) + "/";
  if (!uri.starts_with(start) || uri.size() == start.size()) return "";
  const std::string id = uri.substr(start.size());
  return id.find_first_not_of("0123456789") == std::string::npos ? id : "";
}

}  // namespace onlineupload::vimeo
