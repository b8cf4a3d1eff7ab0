// current_token.cpp - POST api.vimeo.com/oauth/access_token: an authorization code exchanged for
// a bearer token, the application named by HTTP Basic.
#include "sandbox/services/vimeo/current_token.h"

#include "sandbox/generation.h"
#include "sandbox/services/vimeo/current_answers.h"
#include "sandbox/services/vimeo/current_bearer.h"
#include "sandbox/services/vimeo/current_settings.h"
#include "sandbox/services/vimeo/current_user.h"
#include "sandbox/services/vimeo/vimeo_settings.h"

namespace onlineupload::sandbox::vimeo {
namespace {

std::string Member(const nlohmann::json& body, const char* name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : "";
}

}  // namespace

Response TokenAnswer(const Grant& token, const Account& account, ServiceContext& context) {
  const Application& application = DemoApplication();
  return VimeoJson(200,
                   {{"access_token", token.value},
                    {"token_type", "bearer"},
                    {"scope", token.scope},
                    {"user", UserJson(account, context.store)},
                    {"app", {{"name", application.name}, {"uri", application.uri}}}},
                   "auth");
}

Response ExchangeCode(const Request& request, ServiceContext& context) {
  if (request.method != "POST")
    return OAuthFailure(405, "invalid_request", "The token endpoint takes POST.");
  if (!request.secure) return OAuthFailure(400, "invalid_request", "HTTPS is required.");
  if (!HasApplicationCredentials(request))
    return OAuthFailure(401, "invalid_client",
                        "A valid client ID must be provided along with request made to this API.");
  const auto body = RequestObject(request);
  if (!body || !body->is_object())
    return OAuthFailure(400, "invalid_request", "The body is no form or JSON object.");
  if (Member(*body, "grant_type") != "authorization_code")
    return OAuthFailure(400, "unsupported_grant_type", "grant_type must be authorization_code.");
  Grant code;
  if (context.store.Redeem(kServiceName, kCodeKind, Member(*body, "code"), &code) !=
          GrantState::kValid ||
      code.clientId != DemoApplication().clientId)
    return OAuthFailure(400, "invalid_request", "Invalid authorization code");
  if (Member(*body, "redirect_uri") != code.redirectUri)
    return OAuthFailure(400, "invalid_request",
                        "The redirect_uri does not match the authorization request's.");
  const auto account = context.store.FindAccount(kServiceName, code.accountId);
  if (!account) return OAuthFailure(400, "invalid_request", "The code's user is gone.");
  Grant token;
  token.service = kServiceName;
  token.kind = kBearerKind;
  token.accountId = account->id;
  token.clientId = code.clientId;
  token.scope = code.scope;
  token.extra[kGenerationKey] = kCurrentGeneration;
  token = context.store.Issue(token, std::chrono::seconds(0), 32);
  return TokenAnswer(token, *account, context);
}

}  // namespace onlineupload::sandbox::vimeo
