// video_create.h - POST /videos: a new, unpublished video from a file the upload server received.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// {"id":"x...","title":...,"channel":...,"owner":...}; only a url the upload server issued to the
// same account, once.
Response CreateVideo(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
