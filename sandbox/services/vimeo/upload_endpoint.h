// upload_endpoint.h - POST /upload on the upload host: one ticket's file in a multipart body
// with the fields ticket_id and chunk_id and the file part file_data.
#pragma once

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/upload_tickets.h"

namespace onlineupload::sandbox::vimeo {

// The answer for a request to the upload host; unknown paths answer in rsp XML as well. In the
// hostile mode the endpoints carry a segment behind "/upload".
Response UploadEndpoint(const Request& request, TicketTable& tickets, const HostileValues& hostile);

}  // namespace onlineupload::sandbox::vimeo
