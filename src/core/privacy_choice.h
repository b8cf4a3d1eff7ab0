// privacy_choice.h - what a host's privacy text asks of today's uploaders: the words every service
// understands, else the meaning that service's classic uploader gives the text.
#pragma once

#include <string_view>

namespace onlineupload {

enum class VideoPrivacy { Public, Unlisted, Private };

// "public", "unlisted" and "private" (any letter case) mean the same on every service.
bool ReadCommonPrivacyWord(std::u16string_view text, VideoPrivacy& privacy);

// The common words first; any other text keeps the classic meaning of that service.
VideoPrivacy YouTubePrivacy(std::u16string_view text);  // "true" private, "unlisted", else public
VideoPrivacy VimeoPrivacy(std::u16string_view text);    // "false" anybody, else nobody
VideoPrivacy DailymotionPrivacy(std::u16string_view text);  // "true" private, else public

}  // namespace onlineupload
