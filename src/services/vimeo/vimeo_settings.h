// vimeo_settings.h - Vimeo's site host, home page, API path and built-in consumer credentials;
// today's API host, version, scope and redirect address setting.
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

// Today's API: OAuth 2.0 with the consumer key and secret as client id and secret.
inline constexpr std::string_view kApiHost = "api.vimeo.com";
inline constexpr std::string_view kApiAccept = "application/vnd.vimeo.*+json;version=3.4";
inline constexpr std::string_view kApiScope = "public private upload edit";
inline constexpr const char* kRedirectUriSetting = "ONLINEUPLOAD_VIMEO_REDIRECT_URI";
inline constexpr std::string_view kBuiltInRedirectUri = "http://127.0.0.1/vimeo/callback";

}  // namespace onlineupload::vimeo
