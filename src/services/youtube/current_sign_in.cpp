// current_sign_in.cpp - Google's sign-in for desktop applications today: the authorization
// address with PKCE and state, the redirect the loopback address receives, the token endpoint.
#include "services/youtube/current_sign_in.h"

#include "platform/json.h"
#include "services/youtube/current_settings.h"
#include "util/unreserved_encoding.h"
#include "util/url_encoding.h"

namespace onlineupload::youtube {
namespace {

std::string Field(std::string_view name, std::string_view value) {
  std::string field(name);
  return field.append("=").append(EncodeUnreservedBytes(value));
}

}  // namespace

std::string CurrentAuthorizeAddress(const SignInRequest& request) {
  std::string address(kCurrentAuthorizeAddress);
  address.append("?").append(Field("client_id", request.clientId));
  address.append("&").append(Field("redirect_uri", request.redirectAddress));
  address.append("&response_type=code");
  address.append("&").append(Field("scope", kCurrentScope));
  address.append("&access_type=offline");
  address.append("&").append(Field("state", request.state));
  address.append("&").append(Field("code_challenge", request.challenge));
  address.append("&code_challenge_method=S256");
  return address;
}

// The address must be redirectAddress itself (path "/" or none) followed by its query.
RedirectResult ReadRedirect(std::string_view address, std::string_view redirectAddress) {
  RedirectResult result;
  std::string_view base = redirectAddress;
  if (base.ends_with("/")) base.remove_suffix(1);
  if (!address.starts_with(base)) return result;
  std::string_view rest = address.substr(base.size());
  if (rest.starts_with("/")) rest.remove_prefix(1);
  if (!rest.starts_with("?")) return result;
  std::string_view query = rest.substr(1);
  query = query.substr(0, query.find('#'));
  result.state = FormQueryValue(query, "state").value_or("");
  if (const auto code = FormQueryValue(query, "code"); code && !code->empty()) {
    result.kind = RedirectResult::Kind::kCode;
    result.code = *code;
  } else if (FormQueryValue(query, "error")) {
    result.kind = RedirectResult::Kind::kRefused;
  }
  return result;
}

std::string CodeExchangeForm(std::string_view code, std::string_view verifier,
                             std::string_view redirectAddress, std::string_view clientId,
                             std::string_view clientSecret) {
  return Field("code", code) + "&" + Field("client_id", clientId) + "&" +
         Field("client_secret", clientSecret) + "&" + Field("redirect_uri", redirectAddress) + "&" +
         Field("code_verifier", verifier) + "&grant_type=authorization_code";
}

std::string RefreshForm(std::string_view refreshToken, std::string_view clientId,
                        std::string_view clientSecret) {
  return Field("client_id", clientId) + "&" + Field("client_secret", clientSecret) + "&" +
         Field("refresh_token", refreshToken) + "&grant_type=refresh_token";
}

ServiceAnswer PostTokenForm(const std::string& form,
                            std::shared_ptr<platform::HttpCancellation> cancellation) {
  ServiceCall call;
  call.host = kOAuthHost;
  call.verb = "POST";
  call.path = "/token";
  call.headers = "Content-Type: application/x-www-form-urlencoded\nAccept: application/json\n";
  call.body = form;
  call.cancellation = std::move(cancellation);
  return PerformServiceCall(call);
}

std::optional<TokenGrant> ReadTokenGrant(const ServiceAnswer& answer) {
  if (!answer.sent || answer.statusCode != 200) return std::nullopt;
  const auto json = platform::ParseJson(answer.body);
  if (!json) return std::nullopt;
  const auto access = json->StringAt("access_token");
  if (!access || access->empty()) return std::nullopt;
  TokenGrant grant;
  grant.accessToken = *access;
  grant.refreshToken = json->StringAt("refresh_token");
  grant.scope = json->StringAt("scope");
  grant.expiresIn = json->IntegerAt("expires_in");
  return grant;
}

std::optional<int64_t> QueryCurrentTokenLifetime(std::string_view accessToken) {
  ServiceCall call;
  call.host = kOAuthHost;
  call.path = "/tokeninfo?access_token=" + EncodeUnreservedBytes(accessToken);
  const ServiceAnswer answer = PerformServiceCall(call);
  if (!answer.sent || answer.statusCode != 200) return std::nullopt;
  const auto json = platform::ParseJson(answer.body);
  if (!json) return std::nullopt;
  if (const auto seconds = json->IntegerAt("expires_in")) return seconds;
  // Google writes the number as a string here.
  const auto text = json->StringAt("expires_in");
  if (!text || text->empty() || text->size() > 12) return std::nullopt;
  int64_t seconds = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return seconds;
}

}  // namespace onlineupload::youtube
