// current_authorize.h - today's authorization page, GET api.vimeo.com/oauth/authorize: the
// consent page for a registered client and redirect address, and where Allow and Deny lead.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::vimeo {

// The consent page; a 400 page for an unknown client or an address not registered (no
// redirect to an address that may not be the application's); other faults of the request go
// back to the redirect address as error=... with the state.
Response CurrentAuthorizePage(const Request& request, ServiceContext& context);

// Allow: a single-use code for the account, redirect_uri?code=...&state=...; Deny:
// redirect_uri?error=access_denied&state=.... nullopt when the dialog is not valid or the
// account unknown.
std::optional<std::string> DecideCurrentAuthorization(const Request& dialog, bool allow,
                                                      const std::string& account,
                                                      ServiceContext& context);

}  // namespace onlineupload::sandbox::vimeo
