// upload_endpoint.h - POST /upload on the upload host: one ticket's file in a multipart body
// with the fields ticket_id and chunk_id and the file part file_data.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/upload_tickets.h"

namespace onlineupload::sandbox::vimeo {

// The answer for a request to the upload host; unknown paths answer in rsp XML as well.
// hostile: the sandbox runs in the hostile mode, whose endpoints carry a segment behind "/upload".
Response UploadEndpoint(const Request& request, TicketTable& tickets, bool hostile = false);

}  // namespace onlineupload::sandbox::vimeo
