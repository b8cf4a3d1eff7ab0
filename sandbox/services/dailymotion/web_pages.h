// web_pages.h - the Dailymotion web host: the page at the registered redirect address and the
// watch pages of published videos.
#pragma once

#include <optional>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// "/en" (with whatever the redirect carries) and "/video/ID" (an optional "_slug" after the id);
// nullopt for other paths.
std::optional<Response> WebPage(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
