// service_call.cpp - one small synchronous request to a service API, its whole answer as narrow
// text.
#include "net/service_call.h"

#include <memory>
#include <string_view>
#include <vector>

#include "net/answer_limit.h"
#include "net/request_target.h"
#include "platform/http.h"

namespace onlineupload {
namespace {

// Adds each "\n"-ended line; a line the client refuses (a control character) fails the call.
bool AddHeaderLines(platform::HttpRequest& request, std::string_view headers) {
  while (!headers.empty()) {
    size_t end = headers.find('\n');
    std::string_view line = headers.substr(0, end);
    if (!line.empty() && !request.AddHeader(line)) return false;
    if (end == std::string_view::npos) break;
    headers.remove_prefix(end + 1);
  }
  return true;
}

// Fills buffer with up to length bytes, as a blocking read does: short only at the end of the
// body or on a failure.
uint32_t ReadChunk(platform::HttpRequest& request, char* buffer, uint32_t length) {
  uint32_t filled = 0;
  while (filled < length) {
    uint32_t bytesRead = 0;
    if (!request.Read(buffer + filled, length - filled, bytesRead) || bytesRead == 0) break;
    filled += bytesRead;
  }
  return filled;
}

// False, with nothing kept, when the answer runs past kAnswerLimit.
bool ReadWholeBody(platform::HttpRequest& request, uint32_t readChunk, std::string& body) {
  std::vector<char> buffer(readChunk + 1);
  uint64_t received = 0;
  for (;;) {
    const uint32_t bytesRead = ReadChunk(request, buffer.data(), readChunk);
    if (bytesRead == 0) return true;
    received += bytesRead;
    if (received > kAnswerLimit) {
      std::string().swap(body);
      return false;
    }
    buffer[bytesRead] = 0;
    body.append(buffer.data());
  }
}

}  // namespace

ServiceAnswer PerformServiceCall(const ServiceCall& call) {
  ServiceAnswer answer;
  platform::HttpSession session(ServiceCall::kUserAgent);
  if (call.connectTimeoutMs) session.SetConnectTimeout(*call.connectTimeoutMs);
  if (call.cancellation) {
    if (call.cancellation->Cancelled()) return answer;
    session.SetCancellation(call.cancellation);
  }
  std::unique_ptr<platform::HttpConnection> connection =
      session.Connect(call.host, call.port, call.port == 443);
  if (!connection) return answer;
  std::unique_ptr<platform::HttpRequest> request =
      connection->OpenRequest(call.verb, EncodeRequestTarget(call.path));
  if (!request) return answer;
  if (!AddHeaderLines(*request, call.headers) || !request->Send("", call.body)) return answer;
  // An answer past the limit is no answer: the caller keeps its previous state.
  if (!ReadWholeBody(*request,
                     call.readChunk == 0 ? ServiceCall::kDefaultReadChunk : call.readChunk,
                     answer.body))
    return answer;
  answer.sent = true;
  uint32_t code = 0;
  if (request->QueryStatusCode(code)) answer.statusCode = static_cast<int32_t>(code);
  for (const std::string& name : call.answerHeaders) {
    std::string value;
    if (request->QueryHeader(name, value)) answer.headers[name] = value;
  }
  return answer;
}

}  // namespace onlineupload
