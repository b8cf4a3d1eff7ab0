// current_access.h - what the today's data API checks of a caller: TLS, the Bearer token and the
// scope the call needs.
#pragma once

#include <optional>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// What a call does, and so which scopes allow it.
enum class ApiNeed {
  kRead,    // youtube, youtube.readonly, youtube.force-ssl, youtubepartner
  kManage,  // youtube, youtube.force-ssl, youtubepartner
  kUpload,  // youtube.upload, youtube, youtube.force-ssl, youtubepartner
};

// The account of a valid access token of today's sign-in sent over TLS as
// "Authorization: Bearer" (or the access_token parameter) whose scope allows need; otherwise
// *refusal: 401 authError for a missing, unknown, expired or revoked token, 403
// insufficientPermissions for a scope that does not allow it, 403 sslRequired over plain HTTP.
std::optional<Account> CurrentApiUser(const Request& request, ServiceContext& context, ApiNeed need,
                                      Response* refusal);

// The scope text that today's tokens carry for the data API (the upload and manage scope).
inline constexpr const char* kCurrentYouTubeScope = "https://www.googleapis.com/auth/youtube";

}  // namespace onlineupload::sandbox::youtube
