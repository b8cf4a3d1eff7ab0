// video_create.h - POST /videos: a new, unpublished video from a file the upload server received.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/services/dailymotion/upload_server.h"

namespace onlineupload::sandbox::dailymotion {

// {"id":"x...","title":...,"channel":...,"owner":...}; only a url the upload server issued to the
// same account, once.
Response CreateVideo(const Request& request, ServiceContext& context);

// A video id in the service's form: "x" and six lower-case letters or digits, claimed in the
// store so that no upload finishing at the same time gets it too.
std::string NewVideoId(ServiceContext& context);

// The file the upload server received at url for owner, taken once; nullopt for another url, an
// upload of someone else's or one already taken.
std::optional<UploadedFile> TakeUpload(const std::string& url, const Account& owner,
                                       ServiceContext& context);

// Records video and moves the waiting file under it; nullopt when either fails.
std::optional<StoredVideo> StoreVideo(StoredVideo video, const UploadedFile& file,
                                      ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
