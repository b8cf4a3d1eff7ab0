// upload_server.h - POST /upload on the upload host: one multipart file part named "file" for an
// upload address the API issued, kept on disk until a video is created from it.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// {"name":...,"size":"...","url":"http:\/\/upload.dailymotion.com\/files\/..."}
Response ReceiveUpload(const Request& request, ServiceContext& context);

// An uploaded file that no video holds yet: the grant the upload server issued for its url.
struct UploadedFile {
  std::string path;  // where the bytes wait
  std::string name;  // the filename the upload carried
  std::string contentType;
  uint64_t size = 0;
};
UploadedFile UploadedFileOf(const Grant& grant);

// "https://" for the upload addresses of a sign-in on today's API, "http://" for classic ones.
std::string UploadScheme(const Grant& grant);

// The name a file part carried, without directories and extension: a new video's first title.
std::string FileTitle(const std::string& fileName);

}  // namespace onlineupload::sandbox::dailymotion
