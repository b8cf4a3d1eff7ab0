// current_user.h - a Vimeo user as today's API represents it (uri, name, link, account, upload
// quota), and GET /me with its fields filter.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::vimeo {

// Bytes the account may still upload: its limit less what its videos hold.
uint64_t FreeSpace(const Account& account, const SandboxStore& store);

nlohmann::json UserJson(const Account& account, const SandboxStore& store);

// The members the comma-separated fields name (dotted paths reach inside objects); all of
// value when fields is null.
nlohmann::json FilterFields(const nlohmann::json& value, const std::string* fields);

// GET /me[?fields=...].
Response Me(const Request& request, ServiceContext& context);

}  // namespace onlineupload::sandbox::vimeo
