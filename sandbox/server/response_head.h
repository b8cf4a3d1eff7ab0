// response_head.h - the status line and header block of an answer, with its own framing headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

// The standard reason phrase of status ("Unknown" for codes without one).
std::string_view StandardReason(int status);

// "HTTP/1.1 <status> <reason>\r\n", the response's headers except its own Content-Length,
// Transfer-Encoding and Connection, then Content-Length: contentLength, Connection and CRLF.
std::string FormatResponseHead(const Response& response, uint64_t contentLength, bool keepAlive);

// Whether the handler asked for the connection to close after this answer.
bool ResponseClosesConnection(const Response& response);

}  // namespace onlineupload::sandbox
