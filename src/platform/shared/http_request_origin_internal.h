// http_request_origin_internal.h - what a backend's request takes from its connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/http.h"

namespace onlineupload::platform {

// Everything a request needs from its connection and from OpenRequest (verb and target
// already checked).
struct HttpRequestOrigin {
  std::string host;
  uint16_t port = 0;
  bool secure = false;
  std::string agent;
  uint32_t connectTimeoutMs = 0;
  HttpStatusCallback callback;
  std::shared_ptr<HttpCancellation> cancellation;  // may be null
  std::string verb;
  std::string target;
};

// The backend's request for origin; null with the last error when it cannot be opened.
std::unique_ptr<HttpRequest> OpenBackendRequest(HttpRequestOrigin origin);

}  // namespace onlineupload::platform
