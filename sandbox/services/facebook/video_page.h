// video_page.h - a published video's page on the Facebook web host (/video/video.php?v=ID).
#pragma once

#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

Response VideoPage(const Request& request, ServiceContext& context);
std::string VideoPageAddress(
    const std::string& id);  // "http://www.facebook.com/video/video.php?v=ID"

}  // namespace onlineupload::sandbox::facebook
