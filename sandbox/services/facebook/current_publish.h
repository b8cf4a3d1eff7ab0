// current_publish.h - a Page video published from an upload session's handle
// (POST /vN.N/PAGE_ID/videos), and a video node's fields (GET /vN.N/VIDEO_ID).
#pragma once

#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/services/facebook/current_uploads.h"

namespace onlineupload::sandbox::facebook {

// With the Page's token, title, description and fbuploader_video_file_chunk (a handle), in a
// form or multipart body or the query: {"id":"VIDEO_ID"}.
Response PublishPageVideo(const Request& request, ServiceContext& context, CurrentUploads& uploads,
                          const std::string& pageId);

// id, title, description, permalink_url of a video the token's user or Page may see.
Response VideoNode(const Request& request, ServiceContext& context, const std::string& videoId);

// "https://www.facebook.com/PAGE_ID/videos/VIDEO_ID/", where the web host shows it.
std::string PageVideoAddress(const std::string& pageId, const std::string& videoId);

}  // namespace onlineupload::sandbox::facebook
