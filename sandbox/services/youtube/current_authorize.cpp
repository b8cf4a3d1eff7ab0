// current_authorize.cpp - Google's today's authorization page for desktop applications
// (/o/oauth2/v2/auth): loopback redirects only, PKCE, no embedded browsers.
#include "sandbox/services/youtube/current_authorize.h"

#include "sandbox/consent_page.h"
#include "sandbox/generation.h"
#include "sandbox/responses.h"
#include "sandbox/services/youtube/authorization_code.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

struct CurrentAuthorization {
  std::string redirect;
  std::string scope;
  std::optional<std::string> state;
  std::string challenge;  // empty: none
  std::string challengeMethod;
  std::string accessType;
};

struct Refusal {
  int status = 400;
  std::string error;
};

// Desktop clients may name any port and path on a loopback address, over plain HTTP.
bool IsLoopbackRedirect(const std::string& redirect) {
  const auto url = SplitUrl(redirect);
  return url && url->scheme == "http" &&
         (url->host == "127.0.0.1" || url->host == "localhost" || url->host == "[::1]") &&
         redirect.find('#') == std::string::npos;
}

// Browser controls embedded in applications, which Google refuses to sign in.
bool IsEmbeddedBrowser(const Request& request) {
  const std::string* agent = request.Find("User-Agent");
  if (agent == nullptr) return false;
  for (const char* marker : {"; wv)", "WebView", "CefSharp", "MSIE ", "Trident/"}) {
    if (agent->find(marker) != std::string::npos) return true;
  }
  return false;
}

const std::string* Single(const FormFields& fields, const std::string& name) {
  return fields.Count(name) == 1 ? fields.Find(name) : nullptr;
}

bool IsChallenge(const std::string& challenge) {
  if (challenge.size() < 43 || challenge.size() > 128) return false;
  for (char c : challenge) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' &&
        c != '~')
      return false;
  }
  return true;
}

std::optional<CurrentAuthorization> Check(const Request& request, Refusal* refusal) {
  const auto query = FormFields::Parse(request.query);
  const std::string* clientId = query ? Single(*query, "client_id") : nullptr;
  if (clientId == nullptr || *clientId != DemoApplication().clientId) {
    *refusal = {401, "invalid_client: The OAuth client was not found."};
    return std::nullopt;
  }
  const std::string* redirect = Single(*query, "redirect_uri");
  if (redirect != nullptr && redirect->starts_with(kOutOfBandRedirect)) {
    *refusal = {400, "invalid_request: The out-of-band (OOB) flow has been blocked."};
    return std::nullopt;
  }
  if (redirect == nullptr || !IsLoopbackRedirect(*redirect)) {
    *refusal = {400, "redirect_uri_mismatch"};
    return std::nullopt;
  }
  const std::string* type = Single(*query, "response_type");
  const std::string* scope = Single(*query, "scope");
  if (type == nullptr || *type != "code") {
    *refusal = {400, "unsupported_response_type"};
    return std::nullopt;
  }
  if (scope == nullptr || scope->empty()) {
    *refusal = {400, "invalid_request: Missing required parameter: scope"};
    return std::nullopt;
  }
  CurrentAuthorization checked{*redirect, *scope, std::nullopt, "", "", "online"};
  if (const std::string* state = query->Find("state")) checked.state = *state;
  if (const std::string* accessType = query->Find("access_type")) checked.accessType = *accessType;
  const std::string* challenge = Single(*query, "code_challenge");
  const std::string* method = Single(*query, "code_challenge_method");
  if (challenge != nullptr) {
    checked.challenge = *challenge;
    checked.challengeMethod = method != nullptr ? *method : "plain";
  }
  if ((challenge != nullptr && !IsChallenge(*challenge)) || (method && !challenge) ||
      (challenge && checked.challengeMethod != "S256" && checked.challengeMethod != "plain")) {
    *refusal = {400, "invalid_request: Invalid code_challenge or code_challenge_method."};
    return std::nullopt;
  }
  return checked;
}

Response ErrorPage(const Refusal& refusal) {
  return HtmlResponse(refusal.status,
                      HtmlPage("Error", "<h1>Access blocked: authorization error</h1>\n<p>Error " +
                                            std::to_string(refusal.status) + ": " +
                                            EscapeHtml(refusal.error) + "</p>"));
}

std::string Destination(const CurrentAuthorization& checked, const std::string& result) {
  std::string address = checked.redirect;
  address += checked.redirect.find('?') == std::string::npos ? '?' : '&';
  if (checked.state) address += "state=" + PercentEncode(*checked.state) + "&";
  return address + result;
}

}  // namespace

Response CurrentAuthorizationPage(const Request& request, ServiceContext& context) {
  if (!request.secure) return Redirect(std::string("https://") + kAccountsHost + request.target);
  if (IsEmbeddedBrowser(request)) {
    return ErrorPage({403,
                      "disallowed_useragent: This browser or app may not be secure. Use a "
                      "secure browser such as the system's own."});
  }
  Refusal refusal;
  const auto checked = Check(request, &refusal);
  if (!checked) return ErrorPage(refusal);
  return HtmlResponse(
      200, ConsentPage("Sign in - Google Accounts", DemoApplication().name, checked->scope,
                       context.store.Accounts(kServiceName), request));
}

std::optional<std::string> CurrentAuthorizationDecision(const Request& dialog, bool allow,
                                                        const std::string& account,
                                                        ServiceContext& context) {
  Refusal refusal;
  const auto checked = Check(dialog, &refusal);
  if (!checked) return std::nullopt;
  if (!allow) return Destination(*checked, "error=access_denied");
  const auto who = ConsentingAccount(context, account);
  if (!who) return std::nullopt;
  const Grant code = IssueAuthorizationCode(context, *who, checked->redirect, checked->scope,
                                            {{kGenerationKey, kCurrentGeneration},
                                             {"access_type", checked->accessType},
                                             {"code_challenge", checked->challenge},
                                             {"code_challenge_method", checked->challengeMethod}});
  return Destination(
      *checked, "code=" + PercentEncode(code.value) + "&scope=" + PercentEncode(checked->scope));
}

}  // namespace onlineupload::sandbox::youtube
