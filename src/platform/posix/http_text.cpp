// http_text.cpp - the texts a request puts on the wire, in the forms libcurl takes.
#include "platform/posix/http_text_internal.h"

namespace onlineupload::platform {
namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string UrlHost(std::string_view host) {
  if (host.find(':') != std::string_view::npos && host.front() != '[') {
    return "[" + std::string(host) + "]";
  }
  return std::string(host);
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
