// graph_token.cpp - the Graph API's token endpoint and the access-token check of its other calls.
#include "sandbox/services/facebook/graph_token.h"

#include <chrono>

#include "sandbox/generation.h"
#include "sandbox/responses.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {

std::optional<FormFields> ExchangeParameters(const Request& request, Response* refusal) {
  if (request.method == "POST") {
    const std::string* type = request.Find("Content-Type");
    const std::string mediaType =
        type != nullptr ? ToLowerAscii(type->substr(0, type->find(';'))) : "";
    if (mediaType != "application/x-www-form-urlencoded") {
      *refusal = OAuthError(
          "Missing client_id parameter: the body must be application/x-www-form-urlencoded.");
      return std::nullopt;
    }
  } else if (request.method != "GET") {
    *refusal = MethodError("Unsupported " + request.method + " request.");
    return std::nullopt;
  }
  auto fields = FormFields::Parse(request.method == "POST" ? request.body : request.query);
  if (!fields) *refusal = OAuthError("Malformed form parameters.");
  return fields;
}

const std::string* Required(const FormFields& fields, const std::string& name, Response* refusal) {
  if (fields.Count(name) == 1) return fields.Find(name);
  *refusal = OAuthError(fields.Count(name) == 0 ? "Missing " + name + " parameter."
                                                : "Parameter " + name + " given more than once.");
  return nullptr;
}

namespace {

std::string CodeRefusal(GrantState state) {
  switch (state) {
    case GrantState::kUsed:
      return "This authorization code has been used.";
    case GrantState::kExpired:
      return "This authorization code has expired.";
    case GrantState::kRevoked:
      return "This authorization code has been revoked.";
    default:
      return "Invalid verification code format.";
  }
}

std::string TokenRefusal(GrantState state) {
  switch (state) {
    case GrantState::kExpired:
      return "Session has expired.";
    case GrantState::kRevoked:
    case GrantState::kUsed:
      return "The session has been invalidated because the user changed their password.";
    default:
      return "Invalid OAuth access token.";
  }
}

}  // namespace

std::optional<std::string> CarriedToken(const Request& request, const std::string* bodyToken) {
  const auto query = FormFields::Parse(request.query);
  if (const std::string* token = query ? query->Find("access_token") : nullptr) return *token;
  if (const std::string* authorization = request.Find("Authorization")) {
    const size_t space = authorization->find(' ');
    const std::string scheme = ToLowerAscii(authorization->substr(0, space));
    if (space != std::string::npos && (scheme == "bearer" || scheme == "oauth"))
      return authorization->substr(authorization->find_first_not_of(' ', space));
  }
  if (bodyToken != nullptr) return *bodyToken;
  return std::nullopt;
}

long SecondsLeft(const Grant& grant, const ServiceContext& context) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(grant.expires - context.store.Now())
          .count());
}

std::optional<Grant> RedeemCode(const FormFields& fields, ServiceContext& context,
                                Response* refusal) {
  const std::string* clientId = Required(fields, "client_id", refusal);
  const std::string* redirect = clientId ? Required(fields, "redirect_uri", refusal) : nullptr;
  const std::string* secret = redirect ? Required(fields, "client_secret", refusal) : nullptr;
  const std::string* codeText = secret ? Required(fields, "code", refusal) : nullptr;
  if (codeText == nullptr) return std::nullopt;
  if (*clientId != DemoApplication().id) {
    *refusal = OAuthError("Error validating application. Invalid application ID.");
    return std::nullopt;
  }
  if (*secret != DemoApplication().secret) {
    *refusal = OAuthError("Error validating client secret.");
    return std::nullopt;
  }
  Grant code;
  const GrantState state = context.store.Check(kServiceName, "code", *codeText, &code);
  if (state != GrantState::kValid) {
    *refusal = OAuthError(CodeRefusal(state));
    return std::nullopt;
  }
  if (code.clientId != *clientId) {
    *refusal = OAuthError(
        "Error validating verification code. The code was issued to another application.");
    return std::nullopt;
  }
  if (code.redirectUri != *redirect) {
    *refusal = OAuthError(
        "Error validating verification code. Please make sure your redirect_uri is identical to "
        "the one "
        "you used in the OAuth dialog request");
    return std::nullopt;
  }
  if (context.store.Redeem(kServiceName, "code", *codeText) != GrantState::kValid) {
    *refusal = OAuthError(CodeRefusal(GrantState::kUsed));  // another exchange took it meanwhile
    return std::nullopt;
  }
  return code;
}

Grant IssueAccessToken(const Grant& from, ServiceContext& context, std::chrono::seconds lifetime) {
  Grant token;
  token.service = kServiceName;
  token.kind = "access_token";
  token.accountId = from.accountId;
  token.clientId = from.clientId;
  token.scope = from.scope;
  if (GenerationOf(from) == kCurrentGeneration) token.extra[kGenerationKey] = kCurrentGeneration;
  return context.store.Issue(token, lifetime, kAccessTokenLength);
}

Response ExchangeCode(const Request& request, ServiceContext& context) {
  Response refusal;
  const auto fields = ExchangeParameters(request, &refusal);
  if (!fields) return refusal;
  const std::optional<Grant> code = RedeemCode(*fields, context, &refusal);
  if (!code) return refusal;
  const Grant token = IssueAccessToken(*code, context, kAccessTokenLifetime);
  return TextResponse(
      200,
      "access_token=" + token.value + "&expires=" + std::to_string(SecondsLeft(token, context)),
      "text/plain; charset=UTF-8");
}

std::optional<Account> AuthenticatedAccount(const Request& request, ServiceContext& context,
                                            Response* refusal, const std::string* bodyToken,
                                            Grant* grant) {
  const std::optional<std::string> token = CarriedToken(request, bodyToken);
  if (!token || token->empty()) {
    *refusal = GraphError(
        "An active access token must be used to query information about the current user.",
        "OAuthException", 2500);
    return std::nullopt;
  }
  Grant found;
  const GrantState state = context.store.Check(kServiceName, "access_token", *token, &found);
  if (state != GrantState::kValid) {
    *refusal = InvalidTokenError(TokenRefusal(state));
    return std::nullopt;
  }
  auto account = context.store.FindAccount(kServiceName, found.accountId);
  if (!account) *refusal = InvalidTokenError("The user of this session no longer exists.");
  if (grant != nullptr) *grant = found;
  return account;
}

bool ScopeIncludes(const std::string& scope, const std::string& permission) {
  size_t start = 0;
  while (start <= scope.size()) {
    size_t end = scope.find_first_of(", ", start);
    if (end == std::string::npos) end = scope.size();
    if (scope.compare(start, end - start, permission) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace onlineupload::sandbox::facebook
