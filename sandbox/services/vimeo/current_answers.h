// current_answers.h - the JSON answers of today's Vimeo API: representations in Vimeo's media
// types, its error form with error codes, and the OAuth error form of its token endpoint.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::vimeo {

// Vimeo's error codes the emulation answers.
inline constexpr int kInvalidInput = 2204;
inline constexpr int kNotFound = 5000;
inline constexpr int kQuotaExceeded = 4101;
inline constexpr int kNotAllowed = 3200;
inline constexpr int kHttpsRequired = 8000;
inline constexpr int kBadToken = 8003;

// media: "video", "user", "auth", "tag"... (application/vnd.vimeo.MEDIA+json).
Response VimeoJson(int status, const nlohmann::json& body, const std::string& media);

// {"error", "link": null, "developer_message", "error_code"}; a 401 adds WWW-Authenticate.
Response VimeoError(int status, int code, const std::string& error, const std::string& developer);

// The token endpoint's {"error", "error_description"}.
Response OAuthFailure(int status, const std::string& error, const std::string& description);

// A request's JSON body (or its form body as an object of texts); nullopt when neither.
std::optional<nlohmann::json> RequestObject(const Request& request);

}  // namespace onlineupload::sandbox::vimeo
