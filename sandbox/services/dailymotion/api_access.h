// api_access.h - what every Dailymotion API call reads first: its parameters (query and form body)
// and the account behind its access token.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sandbox/emulated_service.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {

// The form body's fields followed by the query's; otherwise *refusal (a body of another type,
// or fields that do not decode).
std::optional<FormFields> ApiParameters(const Request& request, Response* refusal);

// The comma-separated "fields" parameter, or defaults (the same form) when it is absent.
std::vector<std::string> RequestedFields(const FormFields& parameters, const std::string& defaults);

// Today's sign-ins mark their grants (sandbox/generation.h); what they lead to is marked alike.
bool IsCurrent(const Grant& grant);
void SameGeneration(const Grant& from, Grant& to);

struct Caller {
  Account account;
  Grant token;
};

// The account whose access token the request carries: "Authorization: OAuth" or "Bearer", or an
// access_token parameter. With needsWrite the token must have been granted "write" (or
// "manage_videos"). Otherwise *refusal is the API's answer.
std::optional<Caller> AuthenticatedCaller(const Request& request, const FormFields& parameters,
                                          ServiceContext& context, bool needsWrite,
                                          Response* refusal);

}  // namespace onlineupload::sandbox::dailymotion
