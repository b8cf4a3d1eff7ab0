// service_call.h - one small synchronous request to a service API, its whole answer as narrow text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace onlineupload {

struct ServiceCall {
  static constexpr const char* kUserAgent = "Tessaloom";
  static constexpr uint32_t kDefaultReadChunk = 4095;

  std::string host;
  uint16_t port = 443;  // 443 goes over TLS
  std::string verb = "GET";
  std::string path;     // path and query; bytes that may not stand there go out percent-encoded
  std::string headers;  // lines each ended by "\n"; the last one may lack it
  std::string body;
  std::optional<uint32_t> connectTimeoutMs;
  // When set and cancelled, the call ends at once (or never starts) without an answer.
  std::shared_ptr<platform::HttpCancellation> cancellation;
  uint32_t readChunk = kDefaultReadChunk;
  // Answer headers the caller reads (ServiceAnswer::headers), by name.
  std::vector<std::string> answerHeaders;
};

struct ServiceAnswer {
  bool sent = false;        // the request went out and a whole answer within kAnswerLimit arrived
  std::string body;         // each chunk's text up to its first zero byte; empty unless sent
  int32_t statusCode = -1;  // -1 when no status could be read
  // The answer's values of ServiceCall::answerHeaders that it carried, by the names asked for.
  std::map<std::string, std::string> headers;
};

ServiceAnswer PerformServiceCall(const ServiceCall& call);

}  // namespace onlineupload
