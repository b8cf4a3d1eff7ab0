// oauth_request.h - the parameter strings, base string, key and Authorization header layouts of
// Vimeo's three kinds of signed request.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload::vimeo {

// What a signed request names, unencoded; each value goes into the parameter string and the
// header percent-encoded, which leaves the service's own keys, tokens and verifiers as they are.
struct OAuthValues {
  std::string consumerKey;
  std::string token;
  std::string verifier;
  std::string nonce;
  std::string timestamp;
};

// A REST method with its already encoded API parameters: leading ones sort before "method"
// ("description=...", "filename=..."), trailing ones after "oauth_version", each starting
// with "&".
struct RestMethod {
  std::string leading;
  std::string name;
  std::string trailing;
};

std::string RequestTokenParameters(const OAuthValues& values);
std::string AccessTokenParameters(const OAuthValues& values);
std::string RestParameters(const RestMethod& method, const OAuthValues& values);

// The API parameters as a query: leading ones, "method=" + name, trailing ones.
std::string RestQuery(const RestMethod& method);

// "GET&" + the encoded URL + "&" + the encoded parameter string.
std::string SignatureBaseString(std::string_view url, std::string_view parameters);
// The consumer secret and the token secret, joined by "&", neither encoded.
std::string SigningKey(std::string_view consumerSecret, std::string_view tokenSecret);

// "Authorization: OAuth realm=\"\",..." in each kind's field order; signature is already encoded.
std::string RequestTokenHeader(const OAuthValues& values, std::string_view signature);
std::string AccessTokenHeader(const OAuthValues& values, std::string_view signature);
std::string RestHeader(const OAuthValues& values, std::string_view signature);

}  // namespace onlineupload::vimeo
