// current_upload_job.h - what an upload to a Page does on the upload thread: an upload session
// for the file, its bytes through the resumable transfer, the Page video published from the
// session's handle, and the video's address.
#pragma once

#include <cstdint>
#include <string>

#include "net/post_context.h"
#include "services/facebook/current_pages.h"

namespace onlineupload::facebook {

// A status of its own for an upload with no Page to publish to (the user manages none, or
// none of the chosen id or name).
inline constexpr int32_t kStatusNoPage = static_cast<int32_t>(0x80070005u);

struct PageUpload {
  std::string version;  // "vN.N"
  std::string appId;
  std::string userToken;
  std::optional<Page> page;
  std::u16string filePath;
  std::string title;  // UTF-8
  std::string description;
};

struct PublishedVideo {
  std::string id;
  std::string address;  // the permalink the Graph gave, or the Page's video address
};

// Runs upload; outcome and context receive the status and body of the last call that answered
// (the refused one, or the publishing). kStatusOk once the video is published (*video set).
int32_t RunPageUpload(PostContext& context, int32_t* outcome, const PageUpload& upload,
                      PublishedVideo* video);

}  // namespace onlineupload::facebook
