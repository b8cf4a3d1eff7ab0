// user_territory.cpp - the territory of the locale the environment names.
#include "platform/user_territory.h"

#include <string_view>

#include "platform/environment.h"

namespace onlineupload::platform {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// "ll_TT", then an optional ".codeset" and "@modifier".
std::optional<std::string> TerritoryOfLocale(std::string_view name) {
  const size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const std::string_view territory = name.substr(underscore + 1, 2);
  const std::string_view after = name.substr(underscore + 1 + territory.size());
  if (territory.size() != 2 || !IsUpper(territory[0]) || !IsUpper(territory[1]))
    return std::nullopt;
  if (!after.empty() && after[0] != '.' && after[0] != '@') return std::nullopt;
  return std::string(territory);
}

}  // namespace

std::optional<std::string> UserTerritory() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = EnvironmentValue(variable);
    if (value && !value->empty()) return TerritoryOfLocale(*value);
  }
  return std::nullopt;
}

}  // namespace onlineupload::platform
