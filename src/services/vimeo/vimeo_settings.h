// vimeo_settings.h - Vimeo's site host, home page, API path and built-in consumer credentials.
#pragma once

#include <string_view>

#include "onlineupload/credentials.h"

namespace onlineupload::vimeo {

// Token requests go to the site host over HTTPS, REST methods over plain HTTP.
inline constexpr std::string_view kSiteHost = "vimeo.com";
inline constexpr std::string_view kHomePage = "http://vimeo.com/";
inline constexpr std::string_view kRestPath = "/api/rest/v2/";
inline constexpr std::string_view kConsumerKey = ONLINEUPLOAD_VIMEO_CONSUMER_KEY;
inline constexpr std::string_view kConsumerSecret = ONLINEUPLOAD_VIMEO_CONSUMER_SECRET;

}  // namespace onlineupload::vimeo
