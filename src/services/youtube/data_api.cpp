// data_api.cpp - the YouTube data API's authenticated calls: their header lines, sent over TLS.
#include "services/youtube/data_api.h"

#include "net/header_value.h"
#include "services/youtube/youtube_settings.h"

namespace onlineupload::youtube {

std::string BuildDataApiHeaders(std::string_view version, size_t contentLength,
                                std::string_view accessToken) {
  std::string headers = "Content-Type: application/atom+xml\n";
  headers.append("Content-Length: ").append(std::to_string(contentLength)).append("\n");
  headers.append("Authorization: Bearer ").append(accessToken).append("\n");
  headers.append("GData-Version: ").append(version).append("\n");
  headers.append("X-GData-Key: key=").append(kDeveloperKey);
  return headers;
}

ServiceAnswer AuthorizedDataApiCall(std::string_view verb, std::string path,
                                    std::string_view version, std::string_view accessToken,
                                    std::string body) {
  // A CR, LF or zero byte in the token would end its header line: the call is not sent.
  if (!CanStandInHeaderLine(accessToken)) return ServiceAnswer{};
  ServiceCall call;
  call.host = kDataApiHost;
  call.port = 443;
  call.verb = verb;
  call.path = std::move(path);
  call.headers = BuildDataApiHeaders(version, body.size(), accessToken);
  call.body = std::move(body);
  return PerformServiceCall(call);
}

}  // namespace onlineupload::youtube
