// youtube_settings.h - Google's and YouTube's hosts, the sign-in constants and the built-in
// application credentials.
#pragma once

#include <string_view>

#include "onlineupload/credentials.h"

namespace onlineupload::youtube {

inline constexpr std::string_view kAccountsHost = "accounts.google.com";
inline constexpr std::string_view kApisHost = "www.googleapis.com";
inline constexpr std::string_view kDataApiHost = "gdata.youtube.com";
inline constexpr std::u16string_view kUploadAddress =
    u"https://uploads.gdata.youtube.com/feeds/api/users/default/uploads";
inline constexpr std::u16string_view kWatchPageHost = u"www.youtube.com";

inline constexpr std::string_view kClientId = ONLINEUPLOAD_YOUTUBE_CLIENT_ID;
inline constexpr std::string_view kClientSecret = ONLINEUPLOAD_YOUTUBE_CLIENT_SECRET;
inline constexpr std::string_view kDeveloperKey = ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY;

inline constexpr std::string_view kRedirectAddress = "urn:ietf:wg:oauth:2.0:oob";
// The sign-in scope: the data API's secure address.
inline constexpr std::string_view kScope = "https://gdata.youtube.com";
inline constexpr std::u16string_view kSuccessMarker = u"Success";
inline constexpr std::u16string_view kRefusalMarker = u"Denied error";

// The scheme the category document is expected to name, until it names its own.
inline constexpr std::u16string_view kDefaultCategoryScheme =
    u"http://gdata.youtube.com/schemas/2007/categories.cat";

inline constexpr std::u16string_view kAtomNamespace = u"http://www.w3.org/2005/Atom";
inline constexpr std::u16string_view kMediaNamespace = u"http://search.yahoo.com/mrss/";
inline constexpr std::u16string_view kYouTubeNamespace = u"http://gdata.youtube.com/schemas/2007";

}  // namespace onlineupload::youtube
