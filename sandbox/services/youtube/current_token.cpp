// current_token.cpp - Google's today's OAuth endpoints on oauth2.googleapis.com: /token (code
// exchange with PKCE, refresh), /tokeninfo and /revoke.
#include "sandbox/services/youtube/current_token.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <nlohmann/json.hpp>

#include "sandbox/generation.h"
#include "sandbox/responses.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/google_values.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// base64url without padding of the SHA-256 digest: the S256 challenge of a verifier.
std::string S256(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  unsigned char encoded[64] = {};
  const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  std::string text(reinterpret_cast<char*>(encoded), static_cast<size_t>(length));
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

bool VerifierMatches(const Grant& code, const std::string* verifier) {
  const auto challenge = code.extra.find("code_challenge");
  if (challenge == code.extra.end() || challenge->second.empty()) return true;
  if (verifier == nullptr) return false;
  const auto method = code.extra.find("code_challenge_method");
  const bool s256 = method != code.extra.end() && method->second == "S256";
  return (s256 ? S256(*verifier) : *verifier) == challenge->second;
}

std::optional<FormFields> FormBody(const Request& request, Response* refusal) {
  const std::string* type = request.Find("Content-Type");
  const std::string mediaType =
      type != nullptr ? ToLowerAscii(type->substr(0, type->find(';'))) : "";
  if (request.method != "POST" || mediaType != "application/x-www-form-urlencoded") {
    *refusal = OAuthError(400, "invalid_request", "Token requests are form-encoded POSTs.");
    return std::nullopt;
  }
  auto fields = FormFields::Parse(request.body);
  if (!fields) *refusal = OAuthError(400, "invalid_request", "Malformed form body.");
  return fields;
}

Grant IssueAccessToken(const Grant& from, ServiceContext& context) {
  Grant token;
  token.service = kServiceName;
  token.kind = "access_token";
  token.value = NewAccessToken();
  token.accountId = from.accountId;
  token.clientId = from.clientId;
  token.scope = from.scope;
  token.extra = from.extra;
  return context.store.Issue(token, kAccessTokenLifetime);
}

nlohmann::json TokenAnswer(const Grant& access) {
  return {{"access_token", access.value},
          {"expires_in", kAccessTokenLifetime.count() - 1},
          {"scope", access.scope},
          {"token_type", "Bearer"}};
}

bool IsCurrent(const Grant& grant) { return GenerationOf(grant) == kCurrentGeneration; }

Response ExchangeCode(const FormFields& fields, ServiceContext& context) {
  const std::string* codeText = fields.Find("code");
  const std::string* redirect = fields.Find("redirect_uri");
  if (codeText == nullptr)
    return OAuthError(400, "invalid_request", "Missing required parameter: code");
  if (redirect == nullptr)
    return OAuthError(400, "invalid_request", "Missing parameter: redirect_uri");
  Grant code;
  if (context.store.Check(kServiceName, "code", *codeText, &code) != GrantState::kValid ||
      !IsCurrent(code))
    return OAuthError(400, "invalid_grant", "Malformed auth code.");
  if (code.redirectUri != *redirect) return OAuthError(400, "redirect_uri_mismatch", "Bad Request");
  if (!VerifierMatches(code, fields.Find("code_verifier")))
    return OAuthError(
        400, "invalid_grant",
        fields.Find("code_verifier") ? "Invalid code verifier." : "Missing code verifier.");
  if (context.store.Redeem(kServiceName, "code", *codeText) != GrantState::kValid)
    return OAuthError(400, "invalid_grant", "Bad Request");
  nlohmann::json answer = TokenAnswer(IssueAccessToken(code, context));
  if (code.extra["access_type"] == "offline") {
    Grant refresh = code;
    refresh.kind = "refresh_token";
    refresh.value =
        "1//0" + RandomOf(100, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    refresh = context.store.Issue(refresh, std::chrono::seconds(0));
    answer["refresh_token"] = refresh.value;
  }
  return JsonResponse(200, answer.dump(2));
}

Response Refresh(const FormFields& fields, ServiceContext& context) {
  const std::string* token = fields.Find("refresh_token");
  if (token == nullptr)
    return OAuthError(400, "invalid_request", "Missing required parameter: refresh_token");
  Grant refresh;
  if (context.store.Check(kServiceName, "refresh_token", *token, &refresh) != GrantState::kValid ||
      !IsCurrent(refresh))
    return OAuthError(400, "invalid_grant", "Token has been expired or revoked.");
  return JsonResponse(200, TokenAnswer(IssueAccessToken(refresh, context)).dump(2));
}

Response TokenEndpoint(const Request& request, ServiceContext& context) {
  Response refusal;
  const auto fields = FormBody(request, &refusal);
  if (!fields) return refusal;
  const std::string* id = fields->Find("client_id");
  const std::string* secret = fields->Find("client_secret");
  if (id == nullptr || *id != DemoApplication().clientId)
    return OAuthError(401, "invalid_client", "The OAuth client was not found.");
  if (secret == nullptr || *secret != DemoApplication().clientSecret)
    return OAuthError(401, "invalid_client", "Unauthorized");
  const std::string* grantType = fields->Find("grant_type");
  if (grantType == nullptr)
    return OAuthError(400, "unsupported_grant_type", "Invalid grant_type: ");
  if (*grantType == "authorization_code") return ExchangeCode(*fields, context);
  if (*grantType == "refresh_token") return Refresh(*fields, context);
  return OAuthError(400, "unsupported_grant_type", "Invalid grant_type: " + *grantType);
}

// A parameter of the form body or, without one, of the query.
std::optional<std::string> TokenParameter(const Request& request, const char* name) {
  const auto fields = FormFields::Parse(
      request.method == "POST" && !request.body.empty() ? request.body : request.query);
  const std::string* value = fields ? fields->Find(name) : nullptr;
  if (value == nullptr) return std::nullopt;
  return *value;
}

Response TokenInfo(const Request& request, ServiceContext& context) {
  const auto token = TokenParameter(request, "access_token");
  Grant grant;
  if (!token ||
      context.store.Check(kServiceName, "access_token", *token, &grant) != GrantState::kValid ||
      !IsCurrent(grant))
    return OAuthError(400, "invalid_token", "Invalid Value");
  const auto left =
      std::chrono::duration_cast<std::chrono::seconds>(grant.expires - context.store.Now());
  const auto expiry =
      std::chrono::duration_cast<std::chrono::seconds>(grant.expires.time_since_epoch());
  const nlohmann::json answer = {{"azp", grant.clientId},
                                 {"aud", grant.clientId},
                                 {"scope", grant.scope},
                                 {"exp", std::to_string(expiry.count())},
                                 {"expires_in", std::to_string(left.count())},
                                 {"access_type", grant.extra["access_type"]}};
  return JsonResponse(200, answer.dump(2));
}

Response Revoke(const Request& request, ServiceContext& context) {
  if (request.method != "POST") return OAuthError(405, "invalid_request", "Use POST.");
  const auto token = TokenParameter(request, "token");
  if (!token || !context.store.Revoke(*token))
    return OAuthError(400, "invalid_token", "Token expired or revoked");
  return JsonResponse(200, "{}");
}

}  // namespace

std::optional<Response> CurrentOAuthCall(const Request& request, ServiceContext& context) {
  if (request.path != "/token" && request.path != "/tokeninfo" && request.path != "/revoke")
    return std::nullopt;
  if (!request.secure) return OAuthError(403, "invalid_request", "HTTPS is required.");
  if (request.path == "/token") return TokenEndpoint(request, context);
  if (request.path == "/tokeninfo") return TokenInfo(request, context);
  return Revoke(request, context);
}

}  // namespace onlineupload::sandbox::youtube
