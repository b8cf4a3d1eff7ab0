// user_territory.cpp - the user's default geographic location as its two-letter code.
#include "platform/user_territory.h"

#include <windows.h>

namespace onlineupload::platform {

std::optional<std::string> UserTerritory() {
  const GEOID nation = ::GetUserGeoID(GEOCLASS_NATION);
  if (nation == GEOID_NOT_AVAILABLE) return std::nullopt;
  wchar_t code[8] = {};
  if (::GetGeoInfoW(nation, GEO_ISO2, code, 8, 0) == 0) return std::nullopt;
  std::string territory;
  for (const wchar_t* c = code; *c != 0; ++c) {
    if (*c < L'A' || *c > L'Z') return std::nullopt;
    territory.push_back(static_cast<char>(*c));
  }
  if (territory.size() != 2) return std::nullopt;
  return territory;
}

}  // namespace onlineupload::platform
