// google_consent.h - Google's sign-in page for installed applications: its checks, the consent
// page, what Allow and Deny lead to, and the approval page whose title carries the result.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// GET /o/oauth2/auth: the consent page, or a 400 error page for an unknown client, a redirect
// address Google does not allow for installed applications, or another response type.
Response AuthorizationPage(const Request& request, ServiceContext& context);

// Where the browser goes after Allow or Deny: with the out-of-band redirect the approval page
// (its title "Success code=…" or "Denied error=access_denied", with a given state in front of
// the code or behind the error); with a loopback redirect that address with code or error and
// state. nullopt when the dialog is not valid or the account is unknown.
std::optional<std::string> DecideAuthorization(const Request& dialog, bool allow,
                                               const std::string& account, ServiceContext& context);

// GET /o/oauth2/approval?response=…: the page the host reads the title of.
Response ApprovalPage(const Request& request);

}  // namespace onlineupload::sandbox::youtube
