// session_endpoint.h - what the three upload session dialects' endpoints share: the answer that
// ends a session, and how a store result reads as an HTTP status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/server/http_server.h"
#include "sandbox/sessions/upload_session_store.h"

namespace onlineupload::sandbox {

// The endpoints speak only the session protocol: the service that hands a request over has
// checked its credentials (and its own parameters) first.

// The service's answer once a session holds every byte (e.g. the new video's resource); the
// endpoint answers it as given.
using SessionCompletion = std::function<Response(const UploadSessionState& session)>;

// The status a failed append answers: 409 wrong offset, 400 past the length, 404 unknown, 410
// gone, 507 not stored; nullopt when it was stored.
std::optional<int> AppendFailureStatus(UploadSessionStore::Append result);

// A decimal number that is the whole of text; nullopt for anything else.
std::optional<uint64_t> DecimalNumber(std::string_view text);

// The request's header of that name as a decimal number; nullopt when absent or no number.
std::optional<uint64_t> DecimalHeader(const Request& request, std::string_view name);

// A status answer with a short text body, or with a JSON body when json is set.
Response SessionStatus(int status, std::string_view text, bool json = false);

}  // namespace onlineupload::sandbox
