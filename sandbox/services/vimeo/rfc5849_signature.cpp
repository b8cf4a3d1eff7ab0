// rfc5849_signature.cpp - OAuth 1.0 signatures computed from a request as RFC 5849 describes them:
// the parameters collected from query, Authorization header and form body, decoded, normalised,
// encoded and signed with HMAC-SHA1. Written apart from the library's signing code so that a
// fault in that code shows here as a refusal.
#include "sandbox/services/vimeo/rfc5849_signature.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

#include "sandbox/server/text_case.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

bool IsLinearWhiteSpace(char c) { return c == ' ' || c == '\t'; }

// name=value pairs split at "&", each decoded with "+" as a space; a name without "=" has an
// empty value.
bool AddFormParameters(std::string_view text, std::vector<OAuthParameter>& parameters) {
  while (!text.empty()) {
    const size_t end = text.find('&');
    const std::string_view pair = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    const auto name = PercentDecode(pair.substr(0, equals), true);
    const auto value = PercentDecode(
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
    if (!name || !value) return false;
    parameters.push_back({*name, *value, false});
  }
  return true;
}

// The comma-separated name="value" list behind "OAuth " (section 3.5.1); the realm is left out.
bool AddHeaderParameters(std::string_view header, std::vector<OAuthParameter>& parameters) {
  if (header.size() < 6 || !EqualsIgnoringCase(header.substr(0, 5), "OAuth") ||
      !IsLinearWhiteSpace(header[5])) {
    return true;  // another scheme carries no OAuth parameters
  }
  std::string_view rest = header.substr(6);
  for (;;) {
    while (!rest.empty() && (IsLinearWhiteSpace(rest.front()) || rest.front() == ',')) {
      rest.remove_prefix(1);
    }
    if (rest.empty()) return true;
    const size_t equals = rest.find('=');
    if (equals == std::string_view::npos || equals + 1 >= rest.size() || rest[equals + 1] != '"')
      return false;
    const std::string_view name = rest.substr(0, equals);
    const size_t close = rest.find('"', equals + 2);
    if (close == std::string_view::npos) return false;
    const auto decodedName = PercentDecode(name, false);
    const auto value = PercentDecode(rest.substr(equals + 2, close - equals - 2), false);
    if (!decodedName || !value) return false;
    if (*decodedName != "realm") parameters.push_back({*decodedName, *value, true});
    rest.remove_prefix(close + 1);
    while (!rest.empty() && IsLinearWhiteSpace(rest.front())) rest.remove_prefix(1);
    if (!rest.empty() && rest.front() != ',') return false;
  }
}

bool HasFormBody(const Request& request) {
  const std::string* type = request.Find("Content-Type");
  return type != nullptr &&
         ToLowerAscii(type->substr(0, type->find(';'))) == "application/x-www-form-urlencoded";
}

}  // namespace

std::optional<std::vector<OAuthParameter>> CollectParameters(const Request& request) {
  std::vector<OAuthParameter> parameters;
  if (!AddFormParameters(request.query, parameters)) return std::nullopt;
  if (const std::string* header = request.Find("Authorization")) {
    if (!AddHeaderParameters(*header, parameters)) return std::nullopt;
  }
  if (HasFormBody(request) && !AddFormParameters(request.body, parameters)) return std::nullopt;
  return parameters;
}

std::string BaseStringUri(const Request& request) {
  const std::string scheme = request.secure ? "https" : "http";
  std::string authority = request.Host();
  if (const std::string* host = request.Find("Host")) {
    const size_t colon = host->rfind(':');
    const size_t bracket = host->rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
      const std::string port = host->substr(colon + 1);
      if (port != (request.secure ? "443" : "80")) authority += ":" + port;
    }
  }
  return scheme + "://" + authority + (request.path.empty() ? "/" : request.path);
}

std::string SignatureBaseString(std::string_view method, std::string_view baseUri,
                                const std::vector<OAuthParameter>& parameters) {
  std::vector<std::pair<std::string, std::string>> encoded;
  for (const OAuthParameter& parameter : parameters) {
    if (parameter.name == "oauth_signature") continue;
    encoded.emplace_back(PercentEncode(parameter.name), PercentEncode(parameter.value));
  }
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded) {
    if (!normalized.empty()) normalized += '&';
    normalized += name + "=" + value;
  }
  std::string upperMethod(method);
  for (char& c : upperMethod) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return upperMethod + "&" + PercentEncode(baseUri) + "&" + PercentEncode(normalized);
}

std::string HmacSha1Signature(std::string_view base, std::string_view consumerSecret,
                              std::string_view tokenSecret) {
  const std::string key = PercentEncode(consumerSecret) + "&" + PercentEncode(tokenSecret);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(base.data()), base.size(), mac, &macLength);
  unsigned char encoded[64];
  const int length = EVP_EncodeBlock(encoded, mac, static_cast<int>(macLength));
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
}

}  // namespace onlineupload::sandbox::vimeo
