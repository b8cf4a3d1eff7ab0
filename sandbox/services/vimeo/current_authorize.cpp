// current_authorize.cpp - today's authorization page, GET api.vimeo.com/oauth/authorize: the
// consent page for a registered client and redirect address, and where Allow and Deny lead.
#include "sandbox/services/vimeo/current_authorize.h"

#include <sstream>

#include "sandbox/consent_page.h"
#include "sandbox/generation.h"
#include "sandbox/responses.h"
#include "sandbox/services/vimeo/current_settings.h"
#include "sandbox/services/vimeo/vimeo_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::vimeo {
namespace {

struct Dialog {
  std::string redirectUri;
  std::string state;
  std::string scope;
  std::string error;  // set: the request is refused back to redirectUri
};

std::string Field(const FormFields& query, const char* name) {
  const std::string* value = query.Find(name);
  return value != nullptr ? *value : "";
}

bool ScopeKnown(const std::string& scope) {
  std::istringstream words(scope);
  std::string word;
  while (words >> word) {
    if (!IsKnownScope(word)) return false;
  }
  return true;
}

// nullopt: no registered client and address to answer to.
std::optional<Dialog> CheckDialog(const Request& request) {
  const auto query = FormFields::Parse(request.query);
  if (request.method != "GET" || !query ||
      Field(*query, "client_id") != DemoApplication().clientId ||
      !IsRegisteredRedirect(Field(*query, "redirect_uri")))
    return std::nullopt;
  Dialog dialog{Field(*query, "redirect_uri"), Field(*query, "state"), Field(*query, "scope"), ""};
  if (dialog.scope.empty()) dialog.scope = "public";
  if (Field(*query, "response_type") != "code")
    dialog.error = "unsupported_response_type";
  else if (!ScopeKnown(dialog.scope))
    dialog.error = "invalid_scope";
  return dialog;
}

std::string Answer(const Dialog& dialog, const std::string& fields) {
  std::string address = dialog.redirectUri;
  address += address.find('?') == std::string::npos ? "?" : "&";
  address += fields;
  if (!dialog.state.empty()) address += "&state=" + PercentEncode(dialog.state);
  return address;
}

}  // namespace

Response CurrentAuthorizePage(const Request& request, ServiceContext& context) {
  const auto dialog = CheckDialog(request);
  if (!dialog) {
    return HtmlResponse(400, HtmlPage("Vimeo",
                                      "<h1>Sorry, this authorization request is not valid.</h1>\n"
                                      "<p>The client_id is unknown or the redirect_uri is not "
                                      "one the application registered.</p>"));
  }
  if (!dialog->error.empty()) return Redirect(Answer(*dialog, "error=" + dialog->error));
  return HtmlResponse(200, ConsentPage("Vimeo", DemoApplication().name, dialog->scope,
                                       context.store.Accounts(kServiceName), request));
}

std::optional<std::string> DecideCurrentAuthorization(const Request& dialog, bool allow,
                                                      const std::string& account,
                                                      ServiceContext& context) {
  const auto checked = CheckDialog(dialog);
  if (!checked) return std::nullopt;
  if (!checked->error.empty()) return Answer(*checked, "error=" + checked->error);
  if (!allow) return Answer(*checked, "error=access_denied");
  const auto who = account.empty() ? context.store.FirstAccount(kServiceName)
                                   : context.store.FindAccount(kServiceName, account);
  if (!who) return std::nullopt;
  Grant code;
  code.service = kServiceName;
  code.kind = kCodeKind;
  code.accountId = who->id;
  code.clientId = DemoApplication().clientId;
  code.redirectUri = checked->redirectUri;
  code.scope = checked->scope;
  code.extra[kGenerationKey] = kCurrentGeneration;
  code = context.store.Issue(code, kCodeLifetime);
  return Answer(*checked, "code=" + PercentEncode(code.value));
}

}  // namespace onlineupload::sandbox::vimeo
