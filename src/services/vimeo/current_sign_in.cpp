// current_sign_in.cpp - today's Vimeo sign-in on the wire: the authorization address, the
// redirect that answers it, and the code exchange with the application's Basic credentials.
#include "services/vimeo/current_sign_in.h"

#include "platform/base64url.h"
#include "platform/environment.h"
#include "services/vimeo/vimeo_settings.h"
#include "util/unreserved_encoding.h"
#include "util/url_encoding.h"

namespace onlineupload::vimeo {
namespace {

constexpr std::string_view kLoopbackOrigin = "http://127.0.0.1";

// The value of name in a query (a=1&b=2), decoded; nothing when absent.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
  size_t start = 0;
  while (start <= query.size()) {
    const size_t end = std::min(query.find('&', start), query.size());
    const std::string_view field = query.substr(start, end - start);
    if (field.size() > name.size() && field.substr(0, name.size()) == name &&
        field[name.size()] == '=')
      return PercentDecodeBytes(field.substr(name.size() + 1));
    start = end + 1;
  }
  return std::nullopt;
}

// Standard Base64 with padding, on one line.
std::string StandardBase64(std::string_view bytes) {
  std::string text =
      platform::EncodeBase64Url(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (char& c : text) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (text.size() % 4 != 0) text += '=';
  return text;
}

}  // namespace

std::string ConfiguredRedirectUri() {
  const std::optional<std::string> value = platform::EnvironmentValue(kRedirectUriSetting);
  return value && !value->empty() ? *value : std::string(kBuiltInRedirectUri);
}

std::optional<std::string> LoopbackRedirectPath(std::string_view redirectUri) {
  if (!redirectUri.starts_with(kLoopbackOrigin)) return std::nullopt;
  std::string_view rest = redirectUri.substr(kLoopbackOrigin.size());
  if (rest.starts_with(":")) {
    const size_t digits = rest.find_first_not_of("0123456789", 1);
    if (digits == 1) return std::nullopt;
    rest = digits == std::string_view::npos ? std::string_view() : rest.substr(digits);
  }
  if (rest.empty()) return "/";
  if (!rest.starts_with("/")) return std::nullopt;
  return std::string(rest);
}

std::string AuthorizeAddress(std::string_view clientId, std::string_view redirectUri,
                             std::string_view state) {
  return "https://" + std::string(kApiHost) +
         "/oauth/authorize?response_type=code&client_id=" + EncodeUnreservedBytes(clientId) +
         "&redirect_uri=" + EncodeUnreservedBytes(redirectUri) +
         "&state=" + EncodeUnreservedBytes(state) + "&scope=" + EncodeUnreservedBytes(kApiScope);
}

std::optional<RedirectAnswer> ReadRedirect(std::string_view address, std::string_view redirectUri) {
  if (!address.starts_with(redirectUri) || address.size() == redirectUri.size() ||
      address[redirectUri.size()] != '?')
    return std::nullopt;
  std::string_view query = address.substr(redirectUri.size() + 1);
  query = query.substr(0, query.find('#'));
  return RedirectAnswer{QueryValue(query, "code"), QueryValue(query, "state"),
                        QueryValue(query, "error")};
}

std::string BasicAuthorization(std::string_view clientId, std::string_view clientSecret) {
  return "Authorization: basic " +
         StandardBase64(std::string(clientId) + ":" + std::string(clientSecret));
}

std::string CodeExchangeBody(std::string_view code, std::string_view redirectUri) {
  return "grant_type=authorization_code&code=" + EncodeUnreservedBytes(code) +
         "&redirect_uri=" + EncodeUnreservedBytes(redirectUri);
}

}  // namespace onlineupload::vimeo
