// user_territory.h - the country or region the user's settings name, as an ISO 3166 two-letter
// code.
#pragma once

#include <optional>
#include <string>

namespace onlineupload::platform {

// POSIX: the territory of the first set locale of LC_ALL, LC_MESSAGES and LANG
// ("de_DE.UTF-8" gives "DE"); nothing for the C or POSIX locale or a name without one.
// Windows: the user's default geographic location. Nothing when none is known.
std::optional<std::string> UserTerritory();

}  // namespace onlineupload::platform
