// current_api_call.h - one call to today's Vimeo API: HTTPS, the bearer token, API version 3.4,
// a JSON body; and the video id in a resource address.
#pragma once

#include <memory>
#include <string>

#include "net/service_call.h"

namespace onlineupload::vimeo {

struct ApiCall {
  std::string verb = "GET";
  std::string target;  // path and query on the API host
  std::string token;   // the bearer token
  std::string json;    // a JSON body when not empty
  std::shared_ptr<platform::HttpCancellation> cancellation;
};

// Not sent (an answer that was never sent) when the token could not stand in its header line.
ServiceAnswer CallApi(const ApiCall& call);

// "12345" from "/videos/12345" or "/users/12345"; empty for any other form.
std::string IdOfUri(const std::string& uri, std::string_view collection);

}  // namespace onlineupload::vimeo
