// current_uploads.h - videos created on today's API before their bytes are in: each one's tus
// upload session on the upload host, and the video it becomes once the last byte arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/sessions/upload_session_store.h"

namespace onlineupload::sandbox::vimeo {

class CurrentUploads {
 public:
  // A tus session of size bytes for draft (which has its id); its upload link.
  std::string Open(const StoredVideo& draft, uint64_t size, SandboxStore& store);
  // HEAD and PATCH on the upload host; the last byte turns the draft into a stored video.
  Response Answer(const Request& request, SandboxStore& store);

  // The video of that id, stored or still a draft.
  std::optional<StoredVideo> Find(const SandboxStore& store, const std::string& id) const;
  // Applies change to the stored video or the draft; false when there is neither.
  bool Change(SandboxStore& store, const std::string& id,
              const std::function<void(StoredVideo&)>& change);
  // upload.status of a video: "in_progress" while a draft, else "complete".
  std::string Status(const std::string& id) const;

 private:
  UploadSessionStore& Sessions(SandboxStore& store);  // with mutex held

  mutable std::mutex mutex;
  std::unique_ptr<UploadSessionStore> sessions;
  std::map<std::string, StoredVideo> drafts;  // by session id
};

}  // namespace onlineupload::sandbox::vimeo
