// google_values.h - the forms of the values Google and YouTube hand out: codes, tokens, video and
// playlist ids.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace onlineupload::sandbox::youtube {

// length random characters of alphabet.
std::string RandomOf(size_t length, std::string_view alphabet);

std::string NewAuthorizationCode();  // "4/" and 43 URL-safe characters
std::string NewAccessToken();        // "ya29." and 150 URL-safe characters
std::string NewRefreshToken();       // "1/" and 43 URL-safe characters
std::string NewVideoId();            // 11 URL-safe characters
std::string NewPlaylistId();         // 16 upper-case hexadecimal digits

}  // namespace onlineupload::sandbox::youtube
