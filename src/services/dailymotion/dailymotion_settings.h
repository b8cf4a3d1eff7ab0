// dailymotion_settings.h - Dailymotion's hosts, redirect address and built-in API credentials.
#pragma once

#include <string_view>

#include "onlineupload/credentials.h"

namespace onlineupload::dailymotion {

inline constexpr std::string_view kApiHost = "api.dailymotion.com";
inline constexpr std::string_view kWebHost = "www.dailymotion.com";
// The application's registered redirect address.
inline constexpr std::string_view kRedirectAddress = "http://www.dailymotion.com/en";
inline constexpr std::string_view kApiKey = ONLINEUPLOAD_DAILYMOTION_API_KEY;
inline constexpr std::string_view kApiSecret = ONLINEUPLOAD_DAILYMOTION_API_SECRET;
// What HandleRedirect takes as the user's refusal.
inline constexpr std::u16string_view kErrorMarker = u"?error=";

}  // namespace onlineupload::dailymotion
