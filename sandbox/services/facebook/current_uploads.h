// current_uploads.h - today's Graph upload sessions: POST /vN.N/APP_ID/uploads opens one for the
// user's file, /vN.N/upload:ID takes its bytes and tells its offset, and the handle it ends with
// is what a Page video is published from.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/sessions/upload_session_store.h"

namespace onlineupload::sandbox::facebook {

// A complete session's file, as its handle names it.
struct UploadedFile {
  std::string accountId;  // the user who uploaded it
  std::string fileName;
  std::string fileType;
  std::string path;
};

class CurrentUploads {
 public:
  // POST /vN.N/APP_ID/uploads?file_name&file_length&file_type with the user's token:
  // {"id":"upload:ID?sig=..."}.
  Response Start(const Request& request, ServiceContext& context, const std::string& appId);
  // GET or POST /vN.N/upload:ID?sig=... with "Authorization: OAuth USER_TOKEN".
  Response Transfer(const Request& request, ServiceContext& context, const std::string& id);
  // The file a handle names, once: publishing takes it.
  std::optional<UploadedFile> TakeHandle(const std::string& handle, const std::string& accountId);

 private:
  struct Session {
    std::string signature;
    UploadedFile file;
    std::string handle;  // issued when the last byte arrived
  };
  UploadSessionStore& Sessions(ServiceContext& context);  // with mutex held

  std::mutex mutex;
  std::unique_ptr<UploadSessionStore> sessions;
  std::map<std::string, Session> opened;        // by session id
  std::map<std::string, UploadedFile> handles;  // complete files not yet published
};

}  // namespace onlineupload::sandbox::facebook
