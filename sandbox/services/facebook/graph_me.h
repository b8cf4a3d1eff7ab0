// graph_me.h - GET /me on the Graph API: the signed-in user's id, name and video upload limits.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

Response Me(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::facebook
