// rest_upload.h - the upload methods of the REST API: the account's quota, a ticket naming the
// upload endpoint, and upload.complete, which turns a ticket's whole file into a video.
#pragma once

#include "sandbox/services/vimeo/rest_call.h"

namespace onlineupload::sandbox::vimeo {

Response GetQuota(const RestCall& call);        // vimeo.videos.upload.getQuota
Response GetTicket(const RestCall& call);       // vimeo.videos.upload.getTicket
Response CompleteUpload(const RestCall& call);  // vimeo.videos.upload.complete

}  // namespace onlineupload::sandbox::vimeo
