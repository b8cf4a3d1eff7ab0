// api_answers.cpp - the answer forms of the Dailymotion API: its error object, the OAuth errors of
// the token endpoint, and JSON strings with slashes escaped the way its encoder writes them.
#include "sandbox/services/dailymotion/api_answers.h"

#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {

Response ApiError(int status, const std::string& type, const std::string& message) {
  return JsonResponse(status, "{\"error\":{\"code\":" + std::to_string(status) + ",\"message\":" +
                                  JsonString(message) + ",\"type\":" + JsonString(type) + "}}");
}

Response InvalidTokenError(const std::string& message) {
  Response response = ApiError(401, "invalid_token", message);
  response.headers.push_back(
      {"WWW-Authenticate", "OAuth realm=\"Dailymotion\", error=\"invalid_token\""});
  return response;
}

Response BearerTokenError(const std::string& error, const std::string& message) {
  Response response = ApiError(401, error, message);
  response.headers.push_back(
      {"WWW-Authenticate", "Bearer realm=\"api.dailymotion.com\", error=\"" + error + "\""});
  return response;
}

Response OAuthError(int status, const std::string& error, const std::string& description) {
  return JsonResponse(status, "{\"error\":" + JsonString(error) +
                                  ",\"error_description\":" + JsonString(description) + "}");
}

Response ApiAnswer(std::string json) { return JsonResponse(200, std::move(json)); }

namespace {

std::string EscapeSlashes(const std::string& json) {
  std::string escaped;
  for (char c : json) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  return escaped;
}

}  // namespace

std::string JsonStringEscapedSlashes(const std::string& text) {
  return EscapeSlashes(JsonString(text));
}

std::string AnswerJsonStringEscapedSlashes(const ServiceContext& context, const std::string& text) {
  return EscapeSlashes(AnswerJsonString(context.store.Hostile(), text));
}

}  // namespace onlineupload::sandbox::dailymotion
