// http_text.cpp - checks and rewrites of the host, request line and header texts.
#include "platform/posix/http_text_internal.h"

namespace onlineupload::platform {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool IsHostNameCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c >= 0x80;
}

bool IsIpv6Character(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

bool IsIpv6Literal(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host.find(':') == std::string_view::npos) return false;
  for (unsigned char c : host) {
    if (!IsIpv6Character(c)) return false;
  }
  return true;
}

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsValidHostName(std::string_view host) {
  if (host.empty()) return false;
  if (IsIpv6Literal(host)) return true;
  for (unsigned char c : host) {
    if (!IsHostNameCharacter(c)) return false;
  }
  return true;
}

std::string UrlHost(std::string_view host) {
  if (host.find(':') != std::string_view::npos && host.front() != '[') {
    return "[" + std::string(host) + "]";
  }
  return std::string(host);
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
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      if (!IsValidHeaderLine(line)) return false;
      lines.emplace_back(line);
    }
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 1);
  }
  return true;
}

std::string CurlHeaderLine(std::string_view line) {
  size_t colon = line.find(':');
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && IsSpaceOrTab(value.front())) value.remove_prefix(1);
  if (!value.empty()) return std::string(line);
  return std::string(line.substr(0, colon)) + ";";
}

bool HasHeaderName(std::string_view line, std::string_view name) {
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view lineName = line.substr(0, colon);
  while (!lineName.empty() && IsSpaceOrTab(lineName.back())) lineName.remove_suffix(1);
  if (lineName.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(lineName[i]) != LowerAscii(name[i])) return false;
  }
  return true;
}

}  // namespace onlineupload::platform
