// oauth_tokens.cpp - the OAuth 1.0a token endpoints: /oauth/request_token and /oauth/access_token,
// answered as form text, refusals as 401 with an oauth_problem.
#include "sandbox/services/vimeo/oauth_tokens.h"

#include "sandbox/responses.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

Response Problem(const std::string& problem, const std::string& advice) {
  Response response = TextResponse(
      401, "oauth_problem=" + problem + "&oauth_problem_advice=" + PercentEncode(advice),
      kFormType);
  response.headers.push_back({"WWW-Authenticate", "OAuth realm=\"http://vimeo.com\""});
  return response;
}

Response Problem(const OAuthRefusal& refusal) {
  return Problem(refusal.problem, refusal.explanation);
}

bool IsCallback(const std::string& callback) {
  return callback == "oob" || callback.starts_with("http://") || callback.starts_with("https://");
}

Grant NewToken(const std::string& kind, const std::string& accountId, const std::string& scope) {
  Grant token;
  token.service = kServiceName;
  token.kind = kind;
  token.value = RandomHex(32);
  token.accountId = accountId;
  token.clientId = DemoConsumer().key;
  token.scope = scope;
  token.extra["secret"] = RandomHex(40);
  return token;
}

Response TokenAnswer(const Grant& token, const std::string& more) {
  return TextResponse(
      200, "oauth_token=" + token.value + "&oauth_token_secret=" + token.extra.at("secret") + more,
      kFormType);
}

}  // namespace

Response IssueRequestToken(const Request& request, ServiceContext& context,
                           OAuthVerifier& verifier) {
  OAuthRefusal refusal;
  const auto verified = verifier.Verify(request, TokenKind::kNone, context, &refusal);
  if (!verified) return Problem(refusal);
  const std::string* callback = verified->Find("oauth_callback");
  if (callback == nullptr)
    return Problem("parameter_absent&oauth_parameters_absent=oauth_callback",
                   "oauth_callback is required: oob or an absolute address.");
  if (!IsCallback(*callback))
    return Problem("parameter_rejected", "oauth_callback must be oob or an absolute address.");
  Grant token = NewToken("request_token", "", "");
  token.redirectUri = *callback;
  token = context.store.Issue(token, kRequestTokenLifetime);
  return TokenAnswer(token, "&oauth_callback_confirmed=true");
}

Response IssueAccessToken(const Request& request, ServiceContext& context,
                          OAuthVerifier& verifier) {
  OAuthRefusal refusal;
  const auto verified = verifier.Verify(request, TokenKind::kRequestToken, context, &refusal);
  if (!verified) return Problem(refusal);
  const std::string* verifierText = verified->Find("oauth_verifier");
  Grant authorization;
  if (verifierText == nullptr ||
      context.store.Check(kServiceName, "verifier", *verifierText, &authorization) !=
          GrantState::kValid ||
      authorization.extra["request_token"] != verified->token->value) {
    return Problem("verifier_invalid", "The oauth_verifier does not belong to this request token.");
  }
  if (context.store.Redeem(kServiceName, "verifier", *verifierText) != GrantState::kValid ||
      context.store.Redeem(kServiceName, "request_token", verified->token->value) !=
          GrantState::kValid) {
    return Problem("token_used", "This request token has been exchanged already.");
  }
  const Grant token =
      context.store.Issue(NewToken("access_token", authorization.accountId, authorization.scope),
                          std::chrono::seconds(0));
  return TokenAnswer(token, "");
}

}  // namespace onlineupload::sandbox::vimeo
