// current_publishing.h - one upload to today's Dailymotion API, run on the upload thread: the
// token renewed, an upload address, the file as a multipart post, and the one call that creates
// and publishes the video.
#pragma once

#include <cstdint>
#include <string>

#include "net/post_context.h"
#include "net/upload_request.h"
#include "services/dailymotion/current_tokens.h"

namespace onlineupload::dailymotion::current {

struct VideoDetails {
  std::u16string title;
  std::u16string description;
  std::u16string tags;
  std::u16string channel;  // empty: none is sent (the service refuses the video)
  bool isPrivate = false;
  bool madeForKids = false;
  std::u16string filePath;
};

struct PublishedVideo {
  std::string id;  // empty until the service created the video
  std::string privateId;
  bool isPrivate = false;
};

// The upload's status: 0 once the video is published, the cancellation, the transfer's failure,
// or a failure with the refusing call's status in outcome[1] and its answer in the context.
int32_t PublishVideo(TokenKeeper& tokens, UploadRequest& request, const VideoDetails& details,
                     PublishedVideo& published, PostContext& context, int32_t* outcome);

}  // namespace onlineupload::dailymotion::current
