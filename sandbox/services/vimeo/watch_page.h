// watch_page.h - the site's home page and a published video's page (http://vimeo.com/ID).
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::vimeo {

std::string WatchPageAddress(const std::string& id);  // "http://vimeo.com/ID"

// The page for "/ID" (404 for an unknown video); nullopt when the path is no video address.
std::optional<Response> WatchPage(const Request& request, ServiceContext& context);

Response HomePage();

}  // namespace onlineupload::sandbox::vimeo
