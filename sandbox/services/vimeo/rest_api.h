// rest_api.h - the REST API at /api/rest/v2: every call signed with an access token, the method
// named by the "method" parameter, answers and errors in rsp XML or, with format=json, in JSON.
#pragma once

#include <optional>

#include "sandbox/emulated_service.h"
#include "sandbox/services/vimeo/oauth_verifier.h"
#include "sandbox/services/vimeo/upload_tickets.h"

namespace onlineupload::sandbox::vimeo {

inline constexpr const char* kRestPath = "/api/rest/v2";

// The answer for a path under /api/ (unknown methods and paths answer in the API's form too);
// nullopt for other paths.
std::optional<Response> RestApi(const Request& request, ServiceContext& context,
                                OAuthVerifier& verifier, TicketTable& tickets);

}  // namespace onlineupload::sandbox::vimeo
