// current_answers.cpp - the JSON answers of today's Vimeo API: representations in Vimeo's media
// types, its error form with error codes, and the OAuth error form of its token endpoint.
#include "sandbox/services/vimeo/current_answers.h"

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

std::string Text(const nlohmann::json& body) {
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsJsonType(const std::string* type) {
  return type != nullptr &&
         (type->starts_with("application/json") || type->find("+json") != std::string::npos);
}

}  // namespace

Response VimeoJson(int status, const nlohmann::json& body, const std::string& media) {
  return TextResponse(status, Text(body), "application/vnd.vimeo." + media + "+json");
}

Response VimeoError(int status, int code, const std::string& error, const std::string& developer) {
  Response response = VimeoJson(
      status,
      {{"error", error}, {"link", nullptr}, {"developer_message", developer}, {"error_code", code}},
      "error");
  if (status == 401)
    response.headers.push_back({"WWW-Authenticate", "Bearer error=\"invalid_token\""});
  return response;
}

Response OAuthFailure(int status, const std::string& error, const std::string& description) {
  return VimeoJson(status, {{"error", error}, {"error_description", description}}, "error");
}

std::optional<nlohmann::json> RequestObject(const Request& request) {
  if (IsJsonType(request.Find("Content-Type"))) {
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded()) return std::nullopt;
    return body;
  }
  const auto fields = FormFields::Parse(request.body);
  if (!fields) return std::nullopt;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : fields->All()) object[name] = value;
  return object;
}

}  // namespace onlineupload::sandbox::vimeo
