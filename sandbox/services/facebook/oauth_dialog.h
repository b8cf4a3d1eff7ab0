// oauth_dialog.h - Facebook's sign-in dialog: its checks, the consent page, what Allow and Deny
// lead to, and the login-success page the browser lands on.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::facebook {

// GET /dialog/oauth: the consent page, or a 400 error page for an unknown application or a
// redirect address other than the login-success page.
Response OAuthDialog(const Request& request, ServiceContext& context);

// The login-success address with a new code (allow) or with the refusal (deny); nullopt when the
// dialog is not valid or the account is unknown.
std::optional<std::string> DecideOAuthDialog(const Request& dialog, bool allow,
                                             const std::string& account, ServiceContext& context);

// GET /connect/login_success.html: the page the browser shows while the host reads the address.
Response LoginSuccessPage();

}  // namespace onlineupload::sandbox::facebook
