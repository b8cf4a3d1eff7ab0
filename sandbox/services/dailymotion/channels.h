// channels.h - GET /channels on the API host: the channel list, public, with the requested fields.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// {"page":1,"limit":N,"explicit":false,"total":N,"has_more":false,"list":[{"id":...,...},...]}
Response ChannelList(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
