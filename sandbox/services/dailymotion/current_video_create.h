// current_video_create.h - POST /me/videos on today's API: one call that creates a video from an
// uploaded file and sets its title, channel, description, tags, privacy and publication.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// Requires manage_videos, the url of an upload of the caller's, is_created_for_kids (true or
// false) and a channel, as the service has since 2021; answers the fields asked for (default id,
// title, channel, owner), private_id among them.
Response CreateCurrentVideo(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
