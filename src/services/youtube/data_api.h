// data_api.h - the YouTube data API's authenticated calls: their header lines, sent over TLS.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "net/service_call.h"

namespace onlineupload::youtube {

// Content type, length, the Bearer token, the protocol version and the developer key, one line
// each ("\n"), the last without line end.
std::string BuildDataApiHeaders(std::string_view version, size_t contentLength,
                                std::string_view accessToken);

// A call on the data API host that carries the access token. It goes over HTTPS only, so the
// token never crosses the network in the clear.
ServiceAnswer AuthorizedDataApiCall(std::string_view verb, std::string path,
                                    std::string_view version, std::string_view accessToken,
                                    std::string body = {});

}  // namespace onlineupload::youtube
