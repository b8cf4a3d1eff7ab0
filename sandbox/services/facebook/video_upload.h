// video_upload.h - POST /me/videos on the Graph video host: a multipart upload with title,
// description and the file, stored as a published video.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

Response UploadVideo(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::facebook
