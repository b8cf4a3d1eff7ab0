// video_upload.h - the data API's direct upload (POST /feeds/api/users/default/uploads on the
// upload host): an Atom entry with the metadata and the video in one multipart body.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// Checks the Bearer token, the developer key, the Slug header (the video's file name) and the
// parts: multipart/form-data with "xml" holding the Atom entry, then the video in a part named as
// the Slug; or multipart/related with the entry, then the video, as the documentation gives it.
// Stores the video with title, description, category, keywords, private and unlisted and answers
// 201 with its entry, whose id ends in "videos/ID".
Response UploadVideo(const Request& request, ServiceContext& context, const std::string& user);

}  // namespace onlineupload::sandbox::youtube
