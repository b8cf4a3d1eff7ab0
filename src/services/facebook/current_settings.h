// current_settings.h - what today's Facebook uploader is set with: the Graph version, the Page
// to publish to, the sign-in's permissions and the documented upload limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::facebook {

inline constexpr std::string_view kBuiltInGraphVersion = "v21.0";
inline constexpr std::string_view kCurrentScope =
    "pages_show_list,pages_read_engagement,pages_manage_posts";
// What the Graph documents for Page videos where it does not answer video_upload_limits.
inline constexpr double kDocumentedMaxBytes = 10737418240.0;  // 10 GiB
inline constexpr double kDocumentedMaxSeconds = 14400.0;      // 4 hours

// ONLINEUPLOAD_FACEBOOK_GRAPH_VERSION ("vN.N"), else the built-in one; nullopt for a value
// that is no version, which no address may carry.
std::optional<std::string> GraphVersion();

// ONLINEUPLOAD_FACEBOOK_PAGE: the id or exact name of the Page to publish to; empty: the first.
std::string ChosenPageSetting();

// "vN.N": digits on both sides of one dot.
bool IsGraphVersion(std::string_view text);

}  // namespace onlineupload::facebook
