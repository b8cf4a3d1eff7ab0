// url_cracker.h - splits an address into its components without decoding anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace onlineupload {

struct CrackedUrl {
  std::u16string scheme;
  std::u16string userName;
  std::u16string password;
  std::u16string hostName;
  uint32_t port = 0;  // the scheme's default when the address names none
  std::u16string urlPath;
  std::u16string extraInfo;  // from the first "?" or "#" on
};

// Each component holds at most kMaxComponent characters; a longer one fails the split.
inline constexpr size_t kMaxUrlComponent = 259;

std::optional<CrackedUrl> CrackUrl(std::u16string_view url);

}  // namespace onlineupload
