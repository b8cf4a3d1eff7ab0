// oauth_request.cpp - the parameter strings, base string, key and Authorization header layouts of
// Vimeo's three kinds of signed request.
#include "services/vimeo/oauth_request.h"

#include "services/vimeo/api_value_encoding.h"
#include "util/url_encoding.h"

namespace onlineupload::vimeo {
namespace {

// Builds the text of signed GET requests: the parameter string that gets signed, the base string
// and key for the signature, and the header that carries the values. The functions keep no state,
// so a caller must pass the same OAuthValues to a kind's parameter function and to its header
// function, with the signature computed in between. The service rebuilds the signature from what
// it receives, so a value that differs between the two makes it refuse the request. Parameter
// names stand in ascending order in the signed strings, as OAuth 1.0a requires.
constexpr std::string_view kHeaderStart = "Authorization: OAuth realm=\"\",";
constexpr std::string_view kSignatureMethod = "oauth_signature_method=\"HMAC-SHA1\",";
constexpr std::string_view kVersion = "oauth_version=\"1.0\",";

// The separator is "&", or empty for the first parameter of a string. The value is encoded here on
// its own; SignatureBaseString later encodes the joined string as a whole.
std::string Parameter(std::string_view separator, std::string_view name, std::string_view value) {
  return std::string(separator) + std::string(name) + "=" + EncodeApiBytes(value);
}

// name="value", with the value encoded.
std::string Field(std::string_view name, std::string_view value) {
  return std::string(name) + "=\"" + EncodeApiBytes(value) + "\",";
}

// The signature arrives percent-encoded from SignHmacSha1. Passing it through Field would encode
// its "%" again and turn "%3D" into "%253D". As the last field it takes no comma.
std::string SignatureField(std::string_view signature) {
  return "oauth_signature=\"" + std::string(signature) + "\"";
}

}  // namespace

// There is no oauth_token here because none has been issued yet. A new parameter must go in at its
// sorted place, not at the end.
std::string RequestTokenParameters(const OAuthValues& values) {
  return "oauth_callback=oob" + Parameter("&", "oauth_consumer_key", values.consumerKey) +
         Parameter("&", "oauth_nonce", values.nonce) + "&oauth_signature_method=HMAC-SHA1" +
         Parameter("&", "oauth_timestamp", values.timestamp) + "&oauth_version=1.0";
}

// The verifier belongs between the token and the version: "oauth_token" < "oauth_verifier" <
// "oauth_version".
std::string AccessTokenParameters(const OAuthValues& values) {
  return Parameter("", "oauth_consumer_key", values.consumerKey) +
         Parameter("&", "oauth_nonce", values.nonce) + "&oauth_signature_method=HMAC-SHA1" +
         Parameter("&", "oauth_timestamp", values.timestamp) +
         Parameter("&", "oauth_token", values.token) +
         Parameter("&", "oauth_verifier", values.verifier) + "&oauth_version=1.0";
}

// With leading "filename=a.mp4", name "m" and trailing "&ticket_id=7" the result is
// "filename=a.mp4&method=m&oauth_consumer_key=...&oauth_version=1.0&ticket_id=7". The caller
// chooses leading or trailing by the parameter's name, since nothing is sorted here.
std::string RestParameters(const RestMethod& method, const OAuthValues& values) {
  std::string parameters = method.leading;
  if (!parameters.empty()) parameters += "&";
  parameters += "method=" + method.name;
  parameters += Parameter("&", "oauth_consumer_key", values.consumerKey) +
                Parameter("&", "oauth_nonce", values.nonce) + "&oauth_signature_method=HMAC-SHA1" +
                Parameter("&", "oauth_timestamp", values.timestamp) +
                Parameter("&", "oauth_token", values.token) + "&oauth_version=1.0";
  return parameters + method.trailing;
}

// Must name the same API parameters as RestParameters, or the signature will not match the
// request. The OAuth values are left out because they travel in the header.
std::string RestQuery(const RestMethod& method) {
  std::string query = method.leading;
  if (!query.empty()) query += "&";
  return query + "method=" + method.name + method.trailing;
}

// The verb is fixed, so the request has to be sent as GET. The URL is passed without its query,
// whose parameters are part of the second argument.
std::string SignatureBaseString(std::string_view url, std::string_view parameters) {
  return "GET&" + EncodeReservedCharacters(url) + "&" + EncodeReservedCharacters(parameters);
}

// The "&" stays when there is no token secret: "abc" and "" give "abc&", the key for the request
// token.
std::string SigningKey(std::string_view consumerSecret, std::string_view tokenSecret) {
  return std::string(consumerSecret) + "&" + std::string(tokenSecret);
}

// The field order differs from the signed string, which does no harm because the service sorts the
// parameters before it checks the signature.
std::string RequestTokenHeader(const OAuthValues& values, std::string_view signature) {
  return std::string(kHeaderStart) + "oauth_callback=\"oob\"," +
         Field("oauth_consumer_key", values.consumerKey) + std::string(kSignatureMethod) +
         Field("oauth_timestamp", values.timestamp) + Field("oauth_nonce", values.nonce) +
         std::string(kVersion) + SignatureField(signature);
}

// The verifier's field is followed by one blank before the version field.
std::string AccessTokenHeader(const OAuthValues& values, std::string_view signature) {
  return std::string(kHeaderStart) + Field("oauth_consumer_key", values.consumerKey) +
         std::string(kSignatureMethod) + Field("oauth_timestamp", values.timestamp) +
         Field("oauth_nonce", values.nonce) + Field("oauth_token", values.token) +
         Field("oauth_verifier", values.verifier) + " " + std::string(kVersion) +
         SignatureField(signature);
}

// The token field stands also when the token is empty (before sign-in).
std::string RestHeader(const OAuthValues& values, std::string_view signature) {
  return std::string(kHeaderStart) + Field("oauth_consumer_key", values.consumerKey) +
         std::string(kVersion) + std::string(kSignatureMethod) +
         Field("oauth_timestamp", values.timestamp) + Field("oauth_nonce", values.nonce) +
         Field("oauth_token", values.token) + SignatureField(signature);
}

}  // namespace onlineupload::vimeo
