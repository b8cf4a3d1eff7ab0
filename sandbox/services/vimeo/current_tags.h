// current_tags.h - a video's tags on today's API: PUT /videos/ID/tags with a batch
// [{"name":...},...], PUT /videos/ID/tags/WORD for one, GET /videos/ID/tags.
#pragma once

#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/current_bearer.h"
#include "sandbox/services/vimeo/current_uploads.h"

namespace onlineupload::sandbox::vimeo {

// rest: what follows "/videos/ID/tags" in the path ("" or "/WORD", percent-encoded).
Response VideoTags(const Request& request, const Caller& caller, const std::string& id,
                   const std::string& rest, ServiceContext& context, CurrentUploads& uploads);

}  // namespace onlineupload::sandbox::vimeo
