// current_redirect.h - the parameters of the login-success address the sign-in dialog ends on.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::facebook {

// The decoded query parameters (first of each name) of an address that is the login-success
// page, "https://www.facebook.com/connect/login_success.html" followed by nothing, "?" or "#";
// nullopt for any other address.
std::optional<std::map<std::string, std::string>> LoginSuccessParameters(std::string_view address);

}  // namespace onlineupload::facebook
