// session_address.h - the parts of an upload session's address a connection needs, taken as
// they stand (nothing decoded or re-encoded).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace onlineupload {

struct SessionAddress {
  bool secure = false;
  std::string host;
  uint16_t port = 0;
  std::string target;  // path and query, "/" when the address has no path
};

// Splits "http(s)://host[:port][/target]"; nullopt for another scheme, a user part, an empty
// host or a port that is no number from 1 to 65535.
std::optional<SessionAddress> SplitSessionAddress(std::string_view url);

}  // namespace onlineupload
