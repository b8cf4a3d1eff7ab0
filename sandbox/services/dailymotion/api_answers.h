// api_answers.h - the answer forms of the Dailymotion API: its error object, the OAuth errors of
// the token endpoint, and JSON strings with slashes escaped the way its encoder writes them.
#pragma once

#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::dailymotion {

// status {"error":{"code":status,"message":...,"type":...}}
Response ApiError(int status, const std::string& type, const std::string& message);
// A 401 invalid_token error with the WWW-Authenticate challenge.
Response InvalidTokenError(const std::string& message);
// Today's API: a 401 whose Bearer challenge names the error, "expired_token" for a token that
// was valid once and timed out.
Response BearerTokenError(const std::string& error, const std::string& message);
// status {"error":...,"error_description":...}, the token endpoint's form.
Response OAuthError(int status, const std::string& error, const std::string& description);
// 200 with the JSON text.
Response ApiAnswer(std::string json);

// A JSON string literal in which every "/" is written "\/".
std::string JsonStringEscapedSlashes(const std::string& text);
// The same through AnswerJsonString, for the hostile mode.
std::string AnswerJsonStringEscapedSlashes(const ServiceContext& context, const std::string& text);

}  // namespace onlineupload::sandbox::dailymotion
