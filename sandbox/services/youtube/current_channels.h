// current_channels.h - channels.list of today's data API: the signed-in user's channel.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// GET /youtube/v3/channels?part=...&mine=true: the channel's id, snippet (title) and status
// (longUploadsStatus "allowed" for an account allowed more than fifteen minutes).
Response ListChannels(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::youtube
