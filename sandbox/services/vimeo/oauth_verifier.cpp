// oauth_verifier.cpp - the checks of every signed Vimeo request: consumer, token, timestamp window,
// signature and single use of each nonce (thread-safe).
#include "sandbox/services/vimeo/oauth_verifier.h"

#include <openssl/crypto.h>

#include <chrono>

#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {
namespace {

const char* const kRequiredProtocolParameters[] = {"oauth_consumer_key", "oauth_signature_method",
                                                   "oauth_timestamp", "oauth_nonce",
                                                   "oauth_signature"};

std::optional<VerifiedRequest> Refuse(OAuthRefusal* refusal, std::string problem, RestError error,
                                      std::string explanation) {
  *refusal = OAuthRefusal{std::move(problem), error, std::move(explanation)};
  return std::nullopt;
}

// The value of a protocol parameter given exactly once; null when absent or repeated.
const OAuthParameter* Protocol(const std::vector<OAuthParameter>& parameters, std::string_view name,
                               bool* repeated) {
  const OAuthParameter* found = nullptr;
  for (const OAuthParameter& parameter : parameters) {
    if (parameter.name != name) continue;
    if (found != nullptr) *repeated = true;
    found = &parameter;
  }
  return *repeated ? nullptr : found;
}

std::optional<int64_t> ParseTimestamp(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string TokenKindName(TokenKind kind) {
  return kind == TokenKind::kRequestToken ? "request_token" : "access_token";
}

}  // namespace

const std::string* VerifiedRequest::Find(std::string_view name) const {
  for (const OAuthParameter& parameter : parameters) {
    if (parameter.name == name) return &parameter.value;
  }
  return nullptr;
}

size_t VerifiedRequest::Count(std::string_view name) const {
  size_t count = 0;
  for (const OAuthParameter& parameter : parameters) count += parameter.name == name ? 1 : 0;
  return count;
}

std::optional<VerifiedRequest> OAuthVerifier::Verify(const Request& request, TokenKind kind,
                                                     ServiceContext& context,
                                                     OAuthRefusal* refusal) {
  auto parameters = CollectParameters(request);
  if (!parameters)
    return Refuse(refusal, "parameter_rejected", kInvalidParameter,
                  "The parameters or the Authorization header do not decode.");
  std::map<std::string, std::string> protocol;
  for (const char* name :
       {"oauth_consumer_key", "oauth_signature_method", "oauth_timestamp", "oauth_nonce",
        "oauth_signature", "oauth_token", "oauth_version", "oauth_verifier", "oauth_callback"}) {
    bool repeated = false;
    const OAuthParameter* found = Protocol(*parameters, name, &repeated);
    if (repeated)
      return Refuse(refusal, "parameter_rejected", kInvalidParameter,
                    std::string(name) + " is given more than once.");
    if (found != nullptr) protocol[name] = found->value;
  }
  for (const char* name : kRequiredProtocolParameters) {
    if (protocol.count(name) == 0) {
      const bool signature = std::string_view(name) == "oauth_signature";
      return Refuse(refusal, std::string("parameter_absent&oauth_parameters_absent=") + name,
                    signature ? kMissingSignature : kMissingParameter,
                    std::string(name) + " is missing.");
    }
  }
  if (protocol.count("oauth_version") && protocol["oauth_version"] != "1.0")
    return Refuse(refusal, "version_rejected", kInvalidParameter, "Only OAuth 1.0 is supported.");
  if (protocol["oauth_signature_method"] != "HMAC-SHA1")
    return Refuse(refusal, "signature_method_rejected", kInvalidSignatureMethod,
                  "Only HMAC-SHA1 signatures are accepted.");
  if (protocol["oauth_consumer_key"] != DemoConsumer().key)
    return Refuse(refusal, "consumer_key_unknown", kInvalidConsumerKey,
                  "The consumer key passed was not valid.");

  const auto timestamp = ParseTimestamp(protocol["oauth_timestamp"]);
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(context.store.Now().time_since_epoch())
          .count();
  if (!timestamp || *timestamp < now - kTimestampWindow.count() ||
      *timestamp > now + kTimestampWindow.count()) {
    return Refuse(refusal, "timestamp_refused", kInvalidTimestamp,
                  "The timestamp is more than 5 minutes away from the server's clock.");
  }

  VerifiedRequest verified;
  std::string tokenSecret;
  const std::string token = protocol.count("oauth_token") ? protocol["oauth_token"] : "";
  if (kind != TokenKind::kNone) {
    Grant grant;
    const GrantState state = context.store.Check(kServiceName, TokenKindName(kind), token, &grant);
    if (state != GrantState::kValid)
      return Refuse(refusal, state == GrantState::kExpired ? "token_expired" : "token_rejected",
                    kInvalidToken, "The oauth_token passed was either not valid or has expired.");
    tokenSecret = grant.extra["secret"];
    verified.token = grant;
  }

  const std::string expected =
      HmacSha1Signature(SignatureBaseString(request.method, BaseStringUri(request), *parameters),
                        DemoConsumer().secret, tokenSecret);
  if (!SameText(expected, protocol["oauth_signature"]))
    return Refuse(refusal, "signature_invalid", kInvalidSignature,
                  "The oauth_signature passed was not valid.");
  const std::string nonceKey = protocol["oauth_consumer_key"] + "&" + token + "&" +
                               protocol["oauth_timestamp"] + "&" + protocol["oauth_nonce"];
  if (!UseNonce(nonceKey, *timestamp, now))
    return Refuse(refusal, "nonce_used", kInvalidNonce,
                  "The oauth_nonce has been used before with this timestamp and token.");
  verified.parameters = std::move(*parameters);
  return verified;
}

bool OAuthVerifier::UseNonce(const std::string& key, int64_t timestamp, int64_t now) {
  std::lock_guard<std::mutex> lock(mutex);
  // Timestamps outside the window are refused anyway, so their nonces need not be kept.
  const int64_t oldest = now - 2 * kTimestampWindow.count();
  noncesByTimestamp.erase(noncesByTimestamp.begin(), noncesByTimestamp.lower_bound(oldest));
  return noncesByTimestamp[timestamp].insert(key).second;
}

}  // namespace onlineupload::sandbox::vimeo
