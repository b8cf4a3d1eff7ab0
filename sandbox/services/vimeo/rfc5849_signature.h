// rfc5849_signature.h - OAuth 1.0 signatures computed from a request as RFC 5849 describes them:
// the parameters collected from query, Authorization header and form body, decoded, normalised,
// encoded and signed with HMAC-SHA1. Written apart from the library's signing code so that a
// fault in that code shows here as a refusal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox::vimeo {

struct OAuthParameter {
  std::string name;  // decoded
  std::string value;
  bool fromHeader = false;
};

// Every parameter of request (section 3.4.1.3.1): the query, the OAuth Authorization header
// without its realm, and an application/x-www-form-urlencoded body; nullopt when one of them
// does not decode or the header is malformed.
std::optional<std::vector<OAuthParameter>> CollectParameters(const Request& request);

// The base string URI (section 3.4.1.2): lower-case scheme and host, the port only when it is
// not the scheme's default, the path.
std::string BaseStringUri(const Request& request);

// The signature base string (section 3.4.1): the upper-case method, the encoded URI and the
// encoded normalised parameters, oauth_signature left out.
std::string SignatureBaseString(std::string_view method, std::string_view baseUri,
                                const std::vector<OAuthParameter>& parameters);

// HMAC-SHA1 (section 3.4.2) of base under the encoded secrets joined by "&", in Base64.
std::string HmacSha1Signature(std::string_view base, std::string_view consumerSecret,
                              std::string_view tokenSecret);

}  // namespace onlineupload::sandbox::vimeo
