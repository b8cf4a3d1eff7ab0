// authorize_page.cpp - Vimeo's authorisation page for a request token: the consent page, what
// Allow and Deny lead to, and the page that shows the verifier to out-of-band clients.
#include "sandbox/services/vimeo/authorize_page.h"

#include "sandbox/consent_page.h"
#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

struct Authorization {
  Grant requestToken;
  std::string permission;
};

// The request token and permission the dialog names; nullopt unless the token is valid.
std::optional<Authorization> CheckDialog(const Request& request, ServiceContext& context) {
  const auto query = FormFields::Parse(request.query);
  const std::string* token = query ? query->Find("oauth_token") : nullptr;
  Authorization authorization;
  if (request.method != "GET" || token == nullptr ||
      context.store.Check(kServiceName, "request_token", *token, &authorization.requestToken) !=
          GrantState::kValid) {
    return std::nullopt;
  }
  const std::string* permission = query->Find("permission");
  authorization.permission = permission != nullptr ? *permission : "read";
  if (authorization.permission != "read" && authorization.permission != "write" &&
      authorization.permission != "delete") {
    return std::nullopt;
  }
  return authorization;
}

}  // namespace

Response AuthorizePage(const Request& request, ServiceContext& context) {
  const auto authorization = CheckDialog(request, context);
  if (!authorization) {
    return HtmlResponse(400, HtmlPage("Vimeo",
                                      "<h1>Sorry, this authorization request is not "
                                      "valid.</h1>\n<p>The oauth_token is unknown or "
                                      "expired, or the permission is not read, write or "
                                      "delete.</p>"));
  }
  return HtmlResponse(200, ConsentPage("Vimeo", DemoConsumer().name, authorization->permission,
                                       context.store.Accounts(kServiceName), request));
}

std::optional<std::string> DecideAuthorization(const Request& dialog, bool allow,
                                               const std::string& account,
                                               ServiceContext& context) {
  const auto authorization = CheckDialog(dialog, context);
  if (!authorization) return std::nullopt;
  if (!allow) return std::string(kHomePage);
  const auto who = account.empty() ? context.store.FirstAccount(kServiceName)
                                   : context.store.FindAccount(kServiceName, account);
  if (!who) return std::nullopt;
  Grant verifier;
  verifier.service = kServiceName;
  verifier.kind = "verifier";
  verifier.value = RandomHex(20);
  verifier.accountId = who->id;
  verifier.clientId = DemoConsumer().key;
  verifier.scope = authorization->permission;
  verifier.extra["request_token"] = authorization->requestToken.value;
  verifier = context.store.Issue(verifier, kVerifierLifetime);

  const std::string& callback = authorization->requestToken.redirectUri;
  std::string address = callback == "oob"
                            ? std::string("https://") + kSiteHost + kConfirmedPath + "?"
                            : callback + (callback.find('?') == std::string::npos ? "?" : "&");
  const HostileValues& hostile = context.store.Hostile();
  return address + "oauth_token=" + AnswerAddressValue(hostile, authorization->requestToken.value) +
         "&oauth_verifier=" + AnswerAddressValue(hostile, verifier.value);
}

Response ConfirmedPage(const Request& request) {
  const auto query = FormFields::Parse(request.query);
  const std::string* verifier = query ? query->Find("oauth_verifier") : nullptr;
  return HtmlResponse(
      200, HtmlPage("Vimeo", "<h1>You have allowed access.</h1>\n<p>Verifier: <code>" +
                                 EscapeHtml(verifier != nullptr ? *verifier : "") + "</code></p>"));
}

}  // namespace onlineupload::sandbox::vimeo
