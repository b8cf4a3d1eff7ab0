// rest_video_info.h - vimeo.videos.getInfo: what the site tells of a video, for its owner or, when
// anybody may watch it, for every signed-in user.
#pragma once

#include "sandbox/services/vimeo/rest_call.h"

namespace onlineupload::sandbox::vimeo {

Response GetInfo(const RestCall& call);  // vimeo.videos.getInfo with video_id

}  // namespace onlineupload::sandbox::vimeo
