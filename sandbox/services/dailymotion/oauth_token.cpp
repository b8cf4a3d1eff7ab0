// oauth_token.cpp - POST /oauth/token: an authorization code or a refresh token for an access
// token, answered as compact JSON, refused in the OAuth 2.0 error form.
#include "sandbox/services/dailymotion/oauth_token.h"

#include <openssl/evp.h>

#include "sandbox/hostile_answers.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/dailymotion/api_access.h"
#include "sandbox/services/dailymotion/api_answers.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

struct Client {
  std::string id;
  std::string secret;
};

// client_id and client_secret from an HTTP Basic Authorization header, as standard clients send
// them; nullopt when there is no such header.
std::optional<Client> BasicCredentials(const Request& request) {
  const std::string* header = request.Find("Authorization");
  if (header == nullptr || ToLowerAscii(header->substr(0, 6)) != "basic ") return std::nullopt;
  const std::string encoded = header->substr(6);
  std::string decoded(encoded.size(), '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                     reinterpret_cast<const unsigned char*>(encoded.data()),
                                     static_cast<int>(encoded.size()));
  if (length < 0) return Client{};
  decoded.resize(static_cast<size_t>(length));
  decoded.resize(decoded.find_last_not_of('\0') + 1);  // the padding decodes to zero bytes
  const size_t colon = decoded.find(':');
  if (colon == std::string::npos) return Client{};
  const auto id = PercentDecode(decoded.substr(0, colon), true);
  const auto secret = PercentDecode(decoded.substr(colon + 1), true);
  return Client{id.value_or(""), secret.value_or("")};
}

// The single value of a parameter; *refusal names it when it is missing or repeated.
const std::string* Required(const FormFields& fields, const std::string& name, Response* refusal) {
  if (fields.Count(name) == 1) return fields.Find(name);
  *refusal = OAuthError(400, "invalid_request",
                        fields.Count(name) == 0 ? "Missing parameter: " + name
                                                : "Parameter given more than once: " + name);
  return nullptr;
}

// The demo application, authenticated by the parameters or a Basic header; else *refusal.
bool AuthenticateClient(const Request& request, const FormFields& fields, Response* refusal) {
  std::optional<Client> client = BasicCredentials(request);
  if (!client) {
    const std::string* id = Required(fields, "client_id", refusal);
    const std::string* secret = id ? Required(fields, "client_secret", refusal) : nullptr;
    if (secret == nullptr) return false;
    client = Client{*id, *secret};
  }
  if (client->id != DemoApplication().key || client->secret != DemoApplication().secret) {
    *refusal = OAuthError(401, "invalid_client", "Invalid client credentials.");
    return false;
  }
  return true;
}

std::string GrantRefusal(const char* what, GrantState state) {
  switch (state) {
    case GrantState::kUsed:
      return std::string("This ") + what + " has already been used.";
    case GrantState::kExpired:
      return std::string("This ") + what + " has expired.";
    case GrantState::kRevoked:
      return std::string("This ") + what + " has been revoked.";
    default:
      return std::string("Invalid ") + what + ".";
  }
}

Response TokenAnswer(const Grant& refresh, ServiceContext& context) {
  Grant access;
  access.service = kServiceName;
  access.kind = "access_token";
  access.accountId = refresh.accountId;
  access.clientId = refresh.clientId;
  access.scope = refresh.scope;
  SameGeneration(refresh, access);
  access = context.store.Issue(access, kAccessTokenLifetime, 64);
  return ApiAnswer(
      "{\"access_token\":" + AnswerJsonString(context.store.Hostile(), access.value) +
      ",\"expires_in\":" + std::to_string(kAccessTokenLifetime.count()) +
      ",\"refresh_token\":" + AnswerJsonString(context.store.Hostile(), refresh.value) +
      ",\"scope\":" + JsonString(access.scope) + "}");
}

Response ExchangeCode(const FormFields& fields, ServiceContext& context) {
  Response refusal;
  const std::string* codeText = Required(fields, "code", &refusal);
  const std::string* redirect = codeText ? Required(fields, "redirect_uri", &refusal) : nullptr;
  if (redirect == nullptr) return refusal;
  Grant code;
  const GrantState state = context.store.Check(kServiceName, "code", *codeText, &code);
  if (state != GrantState::kValid)
    return OAuthError(400, "invalid_grant", GrantRefusal("authorization code", state));
  if (code.clientId != DemoApplication().key)
    return OAuthError(400, "invalid_grant", "The code was issued to another application.");
  if (code.redirectUri != *redirect)
    return OAuthError(400, "invalid_grant", "The redirect_uri does not match the authorization.");
  if (context.store.Redeem(kServiceName, "code", *codeText) != GrantState::kValid)
    return OAuthError(400, "invalid_grant", GrantRefusal("authorization code", GrantState::kUsed));
  Grant refresh;
  refresh.service = kServiceName;
  refresh.kind = "refresh_token";
  refresh.accountId = code.accountId;
  refresh.clientId = code.clientId;
  refresh.scope = code.scope;
  SameGeneration(code, refresh);
  return TokenAnswer(context.store.Issue(refresh, std::chrono::seconds(0), 64), context);
}

// The refresh token stays valid (until revoked); each use gives a new access token.
Response Refresh(const FormFields& fields, ServiceContext& context) {
  Response refusal;
  const std::string* token = Required(fields, "refresh_token", &refusal);
  if (token == nullptr) return refusal;
  Grant refresh;
  const GrantState state = context.store.Check(kServiceName, "refresh_token", *token, &refresh);
  if (state != GrantState::kValid)
    return OAuthError(400, "invalid_grant", GrantRefusal("refresh token", state));
  if (refresh.clientId != DemoApplication().key)
    return OAuthError(400, "invalid_grant", "The refresh token was issued to another application.");
  return TokenAnswer(refresh, context);
}

}  // namespace

Response TokenEndpoint(const Request& request, ServiceContext& context) {
  if (request.method != "POST")
    return OAuthError(400, "invalid_request", "The token endpoint takes POST requests only.");
  Response refusal;
  const auto fields = ApiParameters(request, &refusal);
  if (!fields) return OAuthError(400, "invalid_request", "Malformed request parameters.");
  const std::string* grantType = Required(*fields, "grant_type", &refusal);
  if (grantType == nullptr) return refusal;
  if (!AuthenticateClient(request, *fields, &refusal)) return refusal;
  if (*grantType == "authorization_code") return ExchangeCode(*fields, context);
  if (*grantType == "refresh_token") return Refresh(*fields, context);
  return OAuthError(400, "unsupported_grant_type", "Unsupported grant type: " + *grantType);
}

}  // namespace onlineupload::sandbox::dailymotion
