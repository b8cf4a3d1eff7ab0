// current_uploads.cpp - videos created on today's API before their bytes are in: each one's tus
// upload session on the upload host, and the video it becomes once the last byte arrives.
#include "sandbox/services/vimeo/current_uploads.h"

#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_settings.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/sessions/tus_session_endpoint.h"

namespace onlineupload::sandbox::vimeo {

UploadSessionStore& CurrentUploads::Sessions(SandboxStore& store) {
  if (!sessions)
    sessions = std::make_unique<UploadSessionStore>(store.Directory() + "/sessions/vimeo");
  return *sessions;
}

std::string CurrentUploads::Open(const StoredVideo& draft, uint64_t size, SandboxStore& store) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::string session = Sessions(store).Create(size);
  drafts[session] = draft;
  return std::string("https://") + kTusHost + kTusPath + session;
}

Response CurrentUploads::Answer(const Request& request, SandboxStore& store) {
  if (!request.path.starts_with(kTusPath))
    return VimeoError(404, kNotFound, "No such upload.", "The upload host serves /files/ID.");
  const std::string session = request.path.substr(std::char_traits<char>::length(kTusPath));
  UploadSessionStore* open = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = &Sessions(store);
  }
  return AnswerTusSession(*open, session, request, [&](const UploadSessionState& state) {
    std::optional<StoredVideo> draft;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const auto found = drafts.find(state.id);
      if (found == drafts.end()) return Response{};
      draft = found->second;
      drafts.erase(found);
    }
    store.AddVideoFromFile(*draft, state.filePath);
    return Response{};
  });
}

std::optional<StoredVideo> CurrentUploads::Find(const SandboxStore& store,
                                                const std::string& id) const {
  if (auto stored = store.FindVideo(kServiceName, id)) return stored;
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [session, draft] : drafts) {
    if (draft.id == id) return draft;
  }
  return std::nullopt;
}

bool CurrentUploads::Change(SandboxStore& store, const std::string& id,
                            const std::function<void(StoredVideo&)>& change) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [session, draft] : drafts) {
      if (draft.id == id) {
        change(draft);
        return true;
      }
    }
  }
  return store.UpdateVideo(kServiceName, id, change);
}

std::string CurrentUploads::Status(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [session, draft] : drafts) {
    if (draft.id == id) return "in_progress";
  }
  return "complete";
}

}  // namespace onlineupload::sandbox::vimeo
