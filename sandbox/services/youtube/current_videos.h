// current_videos.h - videos.insert of today's data API: resumable sessions (200 with Location,
// then Google's session protocol), multipart/related and media uploads.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/services/youtube/current_video_resource.h"
#include "sandbox/sessions/upload_session_store.h"

namespace onlineupload::sandbox::youtube {

// The path of the session addresses handed out (the session's id is their upload_id).
inline constexpr const char* kCurrentSessionPath = "/upload/resumable/youtube/v3/videos";

class CurrentVideoUploads {
 public:
  // POST /upload/youtube/v3/videos?uploadType=resumable|multipart|media&part=...
  Response Insert(const Request& request, ServiceContext& context);
  // A request for a session address: Google's session protocol; the video is stored, and its
  // resource answered, once the last byte is in.
  Response Session(const Request& request, ServiceContext& context);

 private:
  struct Pending {
    Account account;
    VideoDraft draft;
    std::string contentType;
    std::optional<nlohmann::json> finished;  // the resource, once stored
  };

  Response StartSession(const Request& request, ServiceContext& context, const Account& account,
                        const VideoDraft& draft);
  Response Finish(const std::string& id, const UploadSessionState& session,
                  ServiceContext& context);

  std::mutex mutex;
  std::map<std::string, Pending> pending;  // by session id, in the sandbox's session store
};

}  // namespace onlineupload::sandbox::youtube
