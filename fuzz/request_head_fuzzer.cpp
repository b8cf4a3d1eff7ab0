// request_head_fuzzer.cpp - the sandbox's request head parser: an accepted head has a token
// method, a known version, a clean target and header lines that no CR, LF or control character
// reaches; the announced length is one that a header spells. Input: the head without its blank
// line.
#include "fuzz_input.h"
#include "sandbox/server/request_head.h"
#include "sandbox/server/text_case.h"

using namespace onlineupload;
using namespace onlineupload::sandbox;
using onlineupload::fuzz::Check;

namespace {

// Feeds raw bytes to the head parser and, when it reports no error, checks the parsed request
// against the text it came from. The request line must rebuild exactly, and header names and the
// announced length are traced back to the input. Refused heads get no further checks. Bytes from
// 0x80 up do not count as control characters, so they may appear in targets and values.
bool HasControl(std::string_view text, bool allowTab) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && !(allowTab && c == '\t')) || u == 0x7f) return true;
  }
  return false;
}

void CheckAccepted(std::string_view head, const Request& request) {
  // Joining with single spaces means that doubled or trailing spaces in an accepted line show up
  // as a mismatch. Without a CRLF, find gives npos and the whole head is the request line.
  Check(head.substr(0, head.find("\r\n")) ==
            request.method + " " + request.target + " " + request.version,
        "the request line is method, target and version");
  Check(!request.method.empty() && !HasControl(request.method, false), "the method is a token");
  Check(request.version == "HTTP/1.1" || request.version == "HTTP/1.0", "the version is known");
  Check(!request.target.empty() && !HasControl(request.target, false) &&
            request.target.find(' ') == std::string::npos,
        "the target holds no space or control character");
  Check(!request.path.empty() && request.path[0] == '/', "the path starts with /");
  Check(request.path.find('?') == std::string::npos, "the path ends before the query");
  Check(request.target.find(request.path) != std::string::npos, "the path comes from the target");
  size_t hosts = 0;
  for (const HeaderField& field : request.headers) {
    Check(!field.name.empty() && !HasControl(field.name, false) &&
              field.name.find_first_of(" :") == std::string::npos,
          "a header name is a token");
    Check(!HasControl(field.value, true), "no control character but tab reaches a header value");
    Check(field.value.empty() || (field.value.front() != ' ' && field.value.back() != ' '),
          "a header value is trimmed");
    // The colon must follow the name directly, so a name that was changed in case or had blanks
    // cut off before the colon is not found.
    Check(head.find(field.name + ":") != std::string_view::npos, "a header comes from the head");
    hosts += EqualsIgnoringCase(field.name, "Host") ? 1 : 0;
  }
  // Two Host headers fail in both versions, even when their values are equal.
  Check(hosts == 1 || (hosts == 0 && request.version == "HTTP/1.0"), "one Host, or none in 1.0");

  std::optional<int64_t> length = AnnouncedContentLength(request);
  // No value and -1 both skip the search, as neither is a number that a header could spell.
  if (length && *length >= 0) {
    bool spelt = false;
    for (const HeaderField& field : request.headers) {
      if (!EqualsIgnoringCase(field.name, "Content-Length")) continue;
      // Leading zeros are stripped down to the last digit before comparing, so "007" matches 7 and
      // "000" matches 0. One matching header is enough.
      std::string_view digits = field.value;
      while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
      spelt = spelt || digits == std::to_string(*length);
    }
    Check(spelt, "an announced length is a Content-Length header's number");
  }
  Check(length == std::nullopt || *length >= -1, "an announced length is a length or -1");
  (void)WantsKeepAlive(request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view head = fuzz::AsText(data, size);
  Request request;
  std::string error = ParseRequestHead(head, request);
  if (error.empty()) CheckAccepted(head, request);
  return 0;
}
