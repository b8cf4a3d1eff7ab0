// current_settings.h - Dailymotion's API as it is today: its addresses, the scope for uploading,
// the documented per-video limits and the settings that replace built-in values.
#pragma once

#include <cstdint>
#include <string_view>

namespace onlineupload::dailymotion::current {

inline constexpr std::string_view kAuthorizeAddress = "https://www.dailymotion.com/oauth/authorize";
inline constexpr std::string_view kScope = "manage_videos";
// The address the application key's callback is registered as (the sandbox demo key's).
inline constexpr const char* kRedirectSetting = "ONLINEUPLOAD_DAILYMOTION_REDIRECT_URI";
inline constexpr std::string_view kBuiltInRedirect = "https://www.dailymotion.com/en";
// Whether the videos are made for children, which the service requires to be said: true or false.
inline constexpr const char* kMadeForKidsSetting = "ONLINEUPLOAD_DAILYMOTION_MADE_FOR_KIDS";
inline constexpr bool kBuiltInMadeForKids = false;

// No account field gives the limits; these are the documented ones for a standard account.
inline constexpr double kMaxBytes = 4000000000.0;  // 4 GB
inline constexpr double kMaxSeconds = 7200.0;      // 2 hours

inline constexpr std::string_view kVideoPageAddress = "https://www.dailymotion.com/video/";

inline constexpr int kChannelPageSize = 100;   // the largest page the list answers
inline constexpr int kMostChannelPages = 100;  // a list that never ends is no list

}  // namespace onlineupload::dailymotion::current
