// current_api.h - api.vimeo.com, today's API: the sign-in endpoints, /me, videos and tags,
// unknown paths answered in Vimeo's JSON error form.
#pragma once

#include <optional>

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/current_uploads.h"

namespace onlineupload::sandbox::vimeo {

Response CurrentApi(const Request& request, ServiceContext& context, CurrentUploads& uploads);

}  // namespace onlineupload::sandbox::vimeo
