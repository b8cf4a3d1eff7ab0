// authorize_page.h - Vimeo's authorisation page for a request token: the consent page, what
// Allow and Deny lead to, and the page that shows the verifier to out-of-band clients.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::vimeo {

// GET /oauth/authorize?oauth_token=...&permission=read|write|delete: the consent page, or a
// 400 error page for a token that is not a valid request token.
Response AuthorizePage(const Request& request, ServiceContext& context);

// Allow: a verifier for the account, and the address carrying oauth_token and oauth_verifier
// (verifier last) on the confirmation page or the token's callback; Deny: the home page.
// nullopt when the dialog is not valid or the account is unknown.
std::optional<std::string> DecideAuthorization(const Request& dialog, bool allow,
                                               const std::string& account, ServiceContext& context);

// GET /oauth/confirmed: shows the verifier for the user to copy.
Response ConfirmedPage(const Request& request);

}  // namespace onlineupload::sandbox::vimeo
