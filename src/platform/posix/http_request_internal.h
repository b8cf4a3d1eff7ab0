// http_request_internal.h - creation of the libcurl-backed HttpRequest behind HttpConnection.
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
  std::string verb;
  std::string target;
};

std::unique_ptr<HttpRequest> CreateHttpRequest(HttpRequestOrigin origin);

}  // namespace onlineupload::platform
