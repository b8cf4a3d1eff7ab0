// current_sign_in.cpp - signing in to today's Dailymotion API: the authorization address, the
// redirect the browser reaches, and the token answers of the code exchange and the refresh.
#include "services/dailymotion/current_sign_in.h"

#include "platform/sign_in_proof.h"
#include "services/dailymotion/current_api.h"
#include "services/dailymotion/current_settings.h"
#include "util/url_encoding.h"

namespace onlineupload::dailymotion::current {

std::string AuthorizeAddress(std::string_view clientId, std::string_view redirectUri,
                             std::string_view state) {
  FormText query;
  query.Add("response_type", std::string_view("code"))
      .Add("client_id", clientId)
      .Add("redirect_uri", redirectUri)
      .Add("scope", kScope)
      .Add("state", state);
  return std::string(kAuthorizeAddress) + "?" + query.Text();
}

RedirectReading ReadRedirect(std::string_view address, std::string_view redirectUri,
                             std::string_view state) {
  RedirectReading reading;
  // The service adds its parameters to the callback's own query, if it has one.
  const std::string_view separator = redirectUri.find('?') == std::string_view::npos ? "?" : "&";
  if (redirectUri.empty() || !address.starts_with(redirectUri) ||
      address.substr(redirectUri.size(), 1) != separator)
    return reading;
  std::string_view query = address.substr(redirectUri.size() + 1);
  query = query.substr(0, query.find('#'));
  const std::optional<std::string> received = FormQueryValue(query, "state");
  if (!received || !platform::SignInStateMatches(state, *received)) return reading;
  if (FormQueryValue(query, "error")) {
    reading.kind = RedirectReading::Kind::kRefused;
    return reading;
  }
  const std::optional<std::string> code = FormQueryValue(query, "code");
  if (!code || code->empty()) return reading;
  reading.kind = RedirectReading::Kind::kCode;
  reading.code = *code;
  return reading;
}

std::optional<Tokens> ReadTokenAnswer(const ServiceAnswer& answer,
                                      std::string_view previousRefreshToken) {
  const std::optional<platform::JsonValue> json = SuccessObject(answer);
  if (!json) return std::nullopt;
  Tokens tokens;
  tokens.accessToken = json->StringAt("access_token").value_or("");
  if (tokens.accessToken.empty()) return std::nullopt;
  tokens.refreshToken = json->StringAt("refresh_token").value_or(std::string(previousRefreshToken));
  tokens.scope = json->StringAt("scope").value_or("");
  tokens.expiresIn = json->IntegerAt("expires_in").value_or(-1);
  return tokens;
}

}  // namespace onlineupload::dailymotion::current
