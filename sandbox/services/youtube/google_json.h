// google_json.h - answers in the layout of Google's OAuth endpoints: JSON with a space on both
// sides of each colon (the token endpoint) or after it (the token information).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::youtube {

// A member's value as written: a JSON string literal or a number.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;

// {\n  "name" : value,\n ...\n} as the token endpoint writes it.
std::string TokenEndpointJson(const JsonMembers& members);
// {\n "name": value,\n ...\n} as the token information endpoint writes it.
std::string TokenInfoJson(const JsonMembers& members);

// The token endpoint's error: {"error" : "...", "error_description" : "..."} with status.
Response TokenEndpointError(int status, const std::string& error, const std::string& description);

}  // namespace onlineupload::sandbox::youtube
