// oauth_dialog.cpp - Facebook's sign-in dialog: its checks, the consent page, what Allow and Deny
// lead to, and the login-success page the browser lands on.
#include "sandbox/services/facebook/oauth_dialog.h"

#include "sandbox/consent_page.h"
#include "sandbox/responses.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

struct DialogRequest {
  std::string scope;
};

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
  return DialogRequest{scope != nullptr ? *scope : ""};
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
    return LoginSuccessAddress() +
           "?error_reason=user_denied&error=access_denied&error_description=Permissions+error.#_=_";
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
  return LoginSuccessAddress() + "?code=" + context.store.Issue(code, kCodeLifetime, 64).value +
         "#_=_";
}

Response LoginSuccessPage() { return HtmlResponse(200, HtmlPage("Success", "<p>Success</p>")); }

}  // namespace onlineupload::sandbox::facebook
