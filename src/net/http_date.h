// http_date.h - the time an HTTP date names (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace onlineupload {

// Seconds since 1970-01-01 00:00:00 UTC; nullopt for text of another form.
std::optional<int64_t> ParseHttpDate(std::string_view text);

}  // namespace onlineupload
