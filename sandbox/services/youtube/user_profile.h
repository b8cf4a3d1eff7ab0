// user_profile.h - a user's profile entry on the data API (/feeds/api/users/default or /NAME):
// yt:username with its display attribute and yt:maxUploadDuration.
#pragma once

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// "default" is the caller's own profile (Bearer token); another name is a public profile.
Response UserProfile(const Request& request, ServiceContext& context, const std::string& user);

// The account whose user name (or id) is user; "default" needs the caller's token.
std::optional<Account> UserNamed(const Request& request, ServiceContext& context,
                                 const std::string& user, Response* refusal);

}  // namespace onlineupload::sandbox::youtube
