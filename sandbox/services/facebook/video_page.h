// video_page.h - a published video's page on the Facebook web host (/video/video.php?v=ID).
#pragma once

#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

Response VideoPage(const Request& request, ServiceContext& context);
// The page of the video with that id (404 when there is none), whatever address led to it.
Response VideoPageOf(const std::string& id, ServiceContext& context);
std::string VideoPageAddress(
    const std::string& id);  // "http://www.facebook.com/video/video.php?v=ID"

}  // namespace onlineupload::sandbox::facebook
