// facebook_settings.h - Facebook's hosts, redirect address and built-in application credentials.
#pragma once

#include <string_view>

#include "onlineupload/credentials.h"

namespace onlineupload::facebook {

inline constexpr std::string_view kGraphApiHost = "graph.facebook.com";
inline constexpr std::u16string_view kGraphVideoHost = u"graph-video.facebook.com";
inline constexpr std::u16string_view kWebHost = u"www.facebook.com";
inline constexpr std::u16string_view kApplicationId = u"" ONLINEUPLOAD_FACEBOOK_APP_ID;
inline constexpr std::u16string_view kRedirectAddress =
    u"https://www.facebook.com/connect/login_success.html";
// What HandleRedirect looks for: the redirect address without its scheme.
inline constexpr std::u16string_view kRedirectWithoutScheme =
    u"www.facebook.com/connect/login_success.html";
inline constexpr std::string_view kApplicationKey = ONLINEUPLOAD_FACEBOOK_APP_KEY;
inline constexpr std::string_view kApplicationSecret = ONLINEUPLOAD_FACEBOOK_APP_SECRET;
inline constexpr std::u16string_view kAuthorizeScope = u"publish_stream,offline_access";

}  // namespace onlineupload::facebook
