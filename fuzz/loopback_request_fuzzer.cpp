// loopback_request_fuzzer.cpp - the sign-in listener's request line and query reading: an
// accepted line is a method, a target of printable ASCII in origin form and a known version, the
// target split at its first "?"; a query value holds no more than the query. Input: request head.
#include "fuzz_input.h"
#include "platform/shared/loopback_exchange_internal.h"

using namespace onlineupload::platform;
using onlineupload::fuzz::AsText;
using onlineupload::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view head = AsText(data, size);
  const LoopbackRequest request = ParseRequestLine(head);
  if (!request.valid) return 0;
  const std::string_view line = head.substr(0, head.find("\r\n"));
  Check(!request.method.empty() && line.size() > request.method.size() + 10, "a whole line");
  const std::string_view version = line.substr(line.size() - 8);
  Check(version == "HTTP/1.1" || version == "HTTP/1.0", "a known version");
  Check(line.substr(0, request.method.size() + 1) == request.method + " ", "the method first");
  const std::string_view target =
      line.substr(request.method.size() + 1, line.size() - request.method.size() - 10);
  for (char c : target) {
    const auto u = static_cast<unsigned char>(c);
    Check(u > 0x20 && u < 0x7f, "the target is printable ASCII without spaces");
  }
  Check(!request.path.empty() && request.path[0] == '/', "the path starts with /");
  Check(request.path.find('?') == std::string::npos, "the path ends before the query");
  Check(target == request.path || target == request.path + "?" + request.query,
        "path and query make the target");
  if (const std::optional<std::string> state = QueryValue(request.query, "state"))
    Check(state->size() <= request.query.size(), "a value is no longer than the query");
  return 0;
}
