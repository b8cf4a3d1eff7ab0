// session_endpoint.cpp - what the three upload session dialects' endpoints share: the answer that
// ends a session, and how a store result reads as an HTTP status.
#include "sandbox/sessions/session_endpoint.h"

#include <charconv>

namespace onlineupload::sandbox {

std::optional<uint64_t> DecimalNumber(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<uint64_t> DecimalHeader(const Request& request, std::string_view name) {
  const std::string* header = request.Find(name);
  return header ? DecimalNumber(*header) : std::nullopt;
}

std::optional<int> AppendFailureStatus(UploadSessionStore::Append result) {
  switch (result) {
    case UploadSessionStore::Append::kDone:
      return std::nullopt;
    case UploadSessionStore::Append::kWrongOffset:
      return 409;
    case UploadSessionStore::Append::kTooLong:
      return 400;
    case UploadSessionStore::Append::kUnknown:
      return 404;
    case UploadSessionStore::Append::kGone:
      return 410;
    case UploadSessionStore::Append::kFailed:
      break;
  }
  return 507;
}

Response SessionStatus(int status, std::string_view text, bool json) {
  Response response;
  response.status = status;
  if (json) {
    response.headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
    response.body = "{\"error\":{\"code\":" + std::to_string(status) + ",\"message\":\"" +
                    std::string(text) + "\"}}";
  } else {
    response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    response.body = std::string(text) + "\n";
  }
  return response;
}

}  // namespace onlineupload::sandbox
