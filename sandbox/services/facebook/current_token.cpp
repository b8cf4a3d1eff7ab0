// current_token.cpp - today's Graph token endpoint (GET /vN.N/oauth/access_token): a code for a
// user token, or a user token for a long-lived one, answered as JSON.
#include "sandbox/services/facebook/current_token.h"

#include "sandbox/generation.h"
#include "sandbox/responses.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

Response TokenAnswer(const Grant& token, ServiceContext& context) {
  return JsonResponse(200, "{\"access_token\":" + JsonString(token.value) +
                               ",\"token_type\":\"bearer\",\"expires_in\":" +
                               std::to_string(SecondsLeft(token, context)) + "}");
}

// The user token fb_exchange_token names, when the application's credentials hold.
std::optional<Grant> ExchangedToken(const FormFields& fields, ServiceContext& context,
                                    Response* refusal) {
  const std::string* clientId = Required(fields, "client_id", refusal);
  const std::string* secret = clientId ? Required(fields, "client_secret", refusal) : nullptr;
  const std::string* old = secret ? Required(fields, "fb_exchange_token", refusal) : nullptr;
  if (old == nullptr) return std::nullopt;
  if (*clientId != DemoApplication().id || *secret != DemoApplication().secret) {
    *refusal = OAuthError("Error validating client secret.");
    return std::nullopt;
  }
  Grant user;
  if (context.store.Check(kServiceName, "access_token", *old, &user) != GrantState::kValid ||
      user.clientId != *clientId) {
    *refusal = InvalidTokenError("Invalid OAuth access token.");
    return std::nullopt;
  }
  return user;
}

}  // namespace

Response ExchangeCurrentToken(const Request& request, ServiceContext& context) {
  Response refusal;
  const auto fields = ExchangeParameters(request, &refusal);
  if (!fields) return refusal;
  const std::string* grantType = fields->Find("grant_type");
  if (grantType != nullptr && *grantType == "fb_exchange_token") {
    const std::optional<Grant> user = ExchangedToken(*fields, context, &refusal);
    if (!user) return refusal;
    return TokenAnswer(IssueAccessToken(*user, context, kAccessTokenLifetime), context);
  }
  std::optional<Grant> code = RedeemCode(*fields, context, &refusal);
  if (!code) return refusal;
  code->extra[kGenerationKey] = kCurrentGeneration;
  return TokenAnswer(IssueAccessToken(*code, context, kShortTokenLifetime), context);
}

}  // namespace onlineupload::sandbox::facebook
