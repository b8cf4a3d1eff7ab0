// session_address.cpp - the parts of an upload session's address a connection needs, taken as
// they stand (nothing decoded or re-encoded).
#include "net/session_address.h"

namespace onlineupload {

std::optional<SessionAddress> SplitSessionAddress(std::string_view url) {
  SessionAddress address;
  if (url.starts_with("https://")) {
    address.secure = true;
    url.remove_prefix(8);
  } else if (url.starts_with("http://")) {
    url.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  const size_t targetStart = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, targetStart);
  const std::string_view target =
      targetStart == std::string_view::npos ? std::string_view() : url.substr(targetStart);
  address.target = target.starts_with('/') ? std::string(target) : "/" + std::string(target);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  address.port = address.secure ? 443 : 80;
  const size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t port = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      port = port * 10 + static_cast<uint32_t>(c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    address.port = static_cast<uint16_t>(port);
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  address.host = std::string(authority);
  return address;
}

}  // namespace onlineupload
