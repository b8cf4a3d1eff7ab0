// http_request_internal.h - creation of the WinINet-backed HttpRequest behind HttpConnection.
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

// Opens the Internet, connection and request handles (no traffic yet); null with the last
// error when one of them cannot be opened.
std::unique_ptr<HttpRequest> OpenWinInetRequest(HttpRequestOrigin origin);

}  // namespace onlineupload::platform
