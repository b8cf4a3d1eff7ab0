// current_api_call.h - what every today's data API endpoint reads of a call: its query, its
// part list, its JSON body; and how it answers a resource.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "sandbox/server/http_server.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {

// The decoded query; an empty set of fields when it does not decode.
FormFields QueryOf(const Request& request);

// The names of every part= parameter, each of which must be one of known; nullopt with *refusal
// (400 required or unknownPart) otherwise.
std::optional<std::set<std::string>> PartsOf(const FormFields& query,
                                             const std::set<std::string>& known, Response* refusal);

// The body as a JSON object; nullopt with *refusal (400 parseError) otherwise.
std::optional<nlohmann::json> JsonBody(std::string_view text, Response* refusal);

// 200 with the resource, as the API writes it.
Response ResourceAnswer(const nlohmann::json& resource);

// A quoted etag-like value.
std::string NewEtag();

// The time now as the API writes it ("2026-01-01T12:00:00Z").
std::string Timestamp(int64_t secondsSinceEpoch);

}  // namespace onlineupload::sandbox::youtube
