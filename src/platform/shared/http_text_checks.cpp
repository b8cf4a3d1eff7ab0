// http_text_checks.cpp - checks of the host, request line and header texts before a backend sees
// them.
#include "platform/shared/http_text_checks_internal.h"

namespace onlineupload::platform {
namespace {

// Stateless checks built on small byte classes: a host must pass as an IPv6 literal or consist of
// name bytes, while request line and header texts are refused for bytes that could end them early.
// They judge characters, not full syntax.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c >= 0x80;
}

bool IsIpv6Byte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

bool IsIpv6Literal(std::string_view host) {
  // Only a matched pair is stripped: "[::1]" becomes "::1", while "[::1" keeps its bracket and
  // fails below.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.find(':') == std::string_view::npos) return false;
  for (unsigned char c : host) {
    if (!IsIpv6Byte(c)) return false;
  }
  return true;
}

}  // namespace

bool IsValidHostName(std::string_view host) {
  if (host.empty()) return false;
  if (IsIpv6Literal(host)) return true;
  for (unsigned char c : host) {
    if (!IsNameByte(c)) return false;
  }
  return true;
}

bool IsValidTarget(std::string_view target) {
  for (unsigned char c : target) {
    if (IsControl(c) || c == ' ') return false;
  }
  return true;
}

bool IsValidVerb(std::string_view verb) { return !verb.empty() && IsValidTarget(verb); }

bool IsValidHeaderLine(std::string_view line) {
  for (unsigned char c : line) {
    if (IsControl(c) && c != '\t') return false;
  }
  return line.find(':') != std::string_view::npos;
}

bool SplitHeaderBlock(std::string_view block, std::vector<std::string>& lines) {
  while (!block.empty()) {
    size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    // Only one '\r' is dropped; a second one stays and fails the line check.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      // Lines accepted before the bad one remain in the caller's vector.
      if (!IsValidHeaderLine(line)) return false;
      lines.emplace_back(line);
    }
    // Needed for an unterminated last line: npos + 1 wraps to 0, so nothing would be removed and
    // the loop would not end.
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace onlineupload::platform
