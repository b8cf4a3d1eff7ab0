// current_bearer.h - who calls today's Vimeo API: the bearer token of a request over HTTPS, the
// scope it was granted, and the application's Basic credentials on the token endpoint.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::vimeo {

struct Caller {
  Account account;
  Grant token;
};

// The account behind "Authorization: bearer TOKEN" (any letter case of the scheme). Without
// one, a plain HTTP request, or a token not valid: nullopt and *refusal set (401, error 8003).
std::optional<Caller> BearerCaller(const Request& request, ServiceContext& context,
                                   Response* refusal);

// BearerCaller for an endpoint that answers one method: another method is refused (405).
std::optional<Caller> BearerCallerOf(const Request& request, const std::string& method,
                                     ServiceContext& context, Response* refusal);

// Whether the caller's token carries scope; otherwise *refusal is set (403).
bool CallerMay(const Caller& caller, const std::string& scope, Response* refusal);

// "Authorization: basic BASE64(id:secret)" naming the demo application exactly.
bool HasApplicationCredentials(const Request& request);

}  // namespace onlineupload::sandbox::vimeo
