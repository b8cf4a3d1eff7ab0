// current_categories.h - videoCategories.list of today's data API: the categories of a region.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// GET /youtube/v3/videoCategories?part=snippet&regionCode=XX (or id=...): the region's
// categories with their titles and whether videos may be given them; for a signed-in user or
// with the application's API key (key=).
Response ListVideoCategories(const Request& request, ServiceContext& context);

// Whether a video uploaded in region may carry category id.
bool IsAssignableCategory(const std::string& id, const std::string& region = "US");

}  // namespace onlineupload::sandbox::youtube
