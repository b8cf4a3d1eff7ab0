// oauth_dialog.cpp - Facebook's sign-in dialog: its checks, the consent page, what Allow and Deny
// lead to, and the login-success page the browser lands on.
#include "sandbox/services/facebook/oauth_dialog.h"

#include "sandbox/consent_page.h"
#include "sandbox/generation.h"
#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/services/facebook/current_graph.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

struct DialogRequest {
  std::string scope;
  std::optional<std::string> state;  // handed back with the answer, as OAuth 2.0 clients expect
};

// What the browser reaches after the decision: the login-success page with the answer's
// parameters, the state among them, and Facebook's "#_=_" fragment.
std::string LoginSuccessWith(const std::string& parameters, const DialogRequest& dialog) {
  std::string address = LoginSuccessAddress() + "?" + parameters;
  if (dialog.state) address += "&state=" + PercentEncode(*dialog.state);
  return address + "#_=_";
}

// The dialog's parameters when it names the demo application and the login-success page;
// otherwise the reason in *error.
std::optional<DialogRequest> CheckDialog(const Request& request, std::string* error) {
  const auto query = FormFields::Parse(request.query);
  const std::string* clientId = query ? query->Find("client_id") : nullptr;
  const std::string* redirect = query ? query->Find("redirect_uri") : nullptr;
  if (request.method != "GET" || clientId == nullptr || *clientId != DemoApplication().id) {
    *error = "Invalid App ID: the client_id is not a registered application.";
    return std::nullopt;
  }
  if (redirect == nullptr || *redirect != LoginSuccessAddress()) {
    *error = "Given URL is not allowed by the Application configuration.";
    return std::nullopt;
  }
  const std::string* scope = query->Find("scope");
  const std::string* state = query->Find("state");
  return DialogRequest{scope != nullptr ? *scope : "",
                       state != nullptr ? std::optional<std::string>(*state) : std::nullopt};
}

Response DialogErrorPage(const std::string& error) {
  return HtmlResponse(
      400, HtmlPage("Error", "<h1>An error occurred with " + EscapeHtml(DemoApplication().name) +
                                 ". Please try later.</h1>\n<p>" + EscapeHtml(error) + "</p>"));
}

}  // namespace

Response OAuthDialog(const Request& request, ServiceContext& context) {
  std::string error;
  const auto dialog = CheckDialog(request, &error);
  if (!dialog) return DialogErrorPage(error);
  return HtmlResponse(200, ConsentPage("Facebook", DemoApplication().name, dialog->scope,
                                       context.store.Accounts(kServiceName), request));
}

std::optional<std::string> DecideOAuthDialog(const Request& dialog, bool allow,
                                             const std::string& account, ServiceContext& context) {
  std::string error;
  const auto checked = CheckDialog(dialog, &error);
  if (!checked) return std::nullopt;
  if (!allow) {
    return LoginSuccessWith(
        "error=access_denied&error_code=200&error_description=The+user+denied+your+request."
        "&error_reason=user_denied",
        *checked);
  }
  const auto who = account.empty() ? context.store.FirstAccount(kServiceName)
                                   : context.store.FindAccount(kServiceName, account);
  if (!who) return std::nullopt;
  Grant code;
  code.service = kServiceName;
  code.kind = "code";
  code.accountId = who->id;
  code.clientId = DemoApplication().id;
  code.redirectUri = LoginSuccessAddress();
  code.scope = checked->scope;
  if (VersionedRest(dialog.path)) code.extra[kGenerationKey] = kCurrentGeneration;
  return LoginSuccessWith(
      "code=" + AnswerAddressValue(context.store.Hostile(),
                                   context.store.Issue(code, kCodeLifetime, 64).value),
      *checked);
}

Response LoginSuccessPage() { return HtmlResponse(200, HtmlPage("Success", "<p>Success</p>")); }

}  // namespace onlineupload::sandbox::facebook
