// file_upload.h - GET /file/upload on the API host: a single-use upload address on the upload host,
// for the account of the access token.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

// {"upload_url":"http:\/\/upload.dailymotion.com\/upload?uuid=...&seal=..."}
Response FileUploadAddress(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::dailymotion
