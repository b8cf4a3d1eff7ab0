// gdata_errors.h - error answers of the YouTube data API: the GData <errors> document.
#pragma once

#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::youtube {

// <errors><error><domain>…</domain><code>…</code>[<location type='…'>…</location>]
// [<internalReason>…</internalReason>]</error></errors> with status.
Response GDataError(int status, const std::string& domain, const std::string& code,
                    const std::string& internalReason = "", const std::string& locationType = "",
                    const std::string& location = "");

// 401 for a missing, unknown or expired token, with GData's WWW-Authenticate challenge.
Response InvalidTokenError(const std::string& reason);
// 404 ResourceNotFoundException.
Response NotFoundError(const std::string& reason);
// 400 yt:validation for an element of the posted entry.
Response ValidationError(const std::string& code, const std::string& xpath);

}  // namespace onlineupload::sandbox::youtube
