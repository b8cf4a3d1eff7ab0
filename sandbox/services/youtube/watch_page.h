// watch_page.h - a published video's page on the YouTube web host (/watch?v=ID).
#pragma once

#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

Response WatchPage(const Request& request, ServiceContext& context);
std::string WatchPageAddress(const std::string& id);  // "http://www.youtube.com/watch?v=ID"

}  // namespace onlineupload::sandbox::youtube
