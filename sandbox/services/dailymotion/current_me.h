// current_me.h - GET /me on today's API: the signed-in account's fields.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// The fields asked for (id, screenname, username; default id, screenname) of the token's account.
Response CurrentMe(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
