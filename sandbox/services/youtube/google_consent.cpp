// google_consent.cpp - Google's sign-in page for installed applications: its checks, the consent
// page, what Allow and Deny lead to, and the approval page whose title carries the result.
#include "sandbox/services/youtube/google_consent.h"

#include "sandbox/consent_page.h"
#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/services/youtube/authorization_code.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

struct AuthorizationRequest {
  std::string redirect;
  std::string scope;
  std::optional<std::string> state;
  std::string accessType;
  bool outOfBand = true;
};

bool IsLoopbackRedirect(const std::string& redirect) {
  const auto url = SplitUrl(redirect);
  return url && url->scheme == "http" && (url->host == "localhost" || url->host == "127.0.0.1");
}

const std::string* Single(const FormFields& fields, const std::string& name) {
  return fields.Count(name) == 1 ? fields.Find(name) : nullptr;
}

// The request's parameters when it names the demo application, an allowed redirect, the code
// response type and a scope; otherwise the reason in *error.
std::optional<AuthorizationRequest> CheckAuthorization(const Request& request, std::string* error) {
  const auto query = FormFields::Parse(request.query);
  const std::string* clientId = query ? Single(*query, "client_id") : nullptr;
  if (request.method != "GET" || clientId == nullptr || *clientId != DemoApplication().clientId) {
    *error = "invalid_client: The OAuth client was not found.";
    return std::nullopt;
  }
  const std::string* redirect = Single(*query, "redirect_uri");
  const bool outOfBand =
      redirect != nullptr &&
      (*redirect == kOutOfBandRedirect || *redirect == std::string(kOutOfBandRedirect) + ":auto");
  if (redirect == nullptr || (!outOfBand && !IsLoopbackRedirect(*redirect))) {
    *error =
        "redirect_uri_mismatch: The redirect URI in the request did not match a registered "
        "redirect URI.";
    return std::nullopt;
  }
  const std::string* type = Single(*query, "response_type");
  const std::string* scope = Single(*query, "scope");
  if (type == nullptr || *type != "code" || scope == nullptr || scope->empty()) {
    *error = type == nullptr || *type != "code"
                 ? "unsupported_response_type"
                 : "invalid_request: Missing required parameter: scope";
    return std::nullopt;
  }
  AuthorizationRequest checked{*redirect, *scope, std::nullopt, "offline", outOfBand};
  if (const std::string* state = query->Find("state")) checked.state = *state;
  if (const std::string* accessType = query->Find("access_type")) checked.accessType = *accessType;
  return checked;
}

Response ErrorPage(const std::string& error) {
  return HtmlResponse(
      400,
      HtmlPage("Error", "<h1>400. That's an error.</h1>\n<p>Error: " + EscapeHtml(error) + "</p>"));
}

// The text the approval page puts behind its marker, or the loopback redirect's query. The
// approval page names the state ahead of a code (so the code runs to the end of the title) and
// behind an error.
std::string Outcome(const AuthorizationRequest& checked, const std::string& result) {
  if (!checked.state) return result;
  if (!checked.outOfBand) return result + "&state=" + PercentEncode(*checked.state);
  if (result.starts_with("error=")) return result + "&state=" + *checked.state;
  return "state=" + *checked.state + "&" + result;
}

std::string Destination(const AuthorizationRequest& checked, const std::string& result) {
  if (checked.outOfBand) {
    return std::string("https://") + kAccountsHost + kApprovalPath +
           "?response=" + PercentEncode(Outcome(checked, result));
  }
  const char joiner = checked.redirect.find('?') == std::string::npos ? '?' : '&';
  return checked.redirect + joiner + Outcome(checked, result);
}

}  // namespace

Response AuthorizationPage(const Request& request, ServiceContext& context) {
  if (!request.secure) return Redirect(std::string("https://") + kAccountsHost + request.target);
  std::string error;
  const auto checked = CheckAuthorization(request, &error);
  if (!checked) return ErrorPage(error);
  return HtmlResponse(200, ConsentPage("Google Accounts", DemoApplication().name, checked->scope,
                                       context.store.Accounts(kServiceName), request));
}

std::optional<std::string> DecideAuthorization(const Request& dialog, bool allow,
                                               const std::string& account,
                                               ServiceContext& context) {
  std::string error;
  const auto checked = CheckAuthorization(dialog, &error);
  if (!checked) return std::nullopt;
  if (!allow) return Destination(*checked, "error=access_denied");
  const auto who = ConsentingAccount(context, account);
  if (!who) return std::nullopt;
  const Grant code = IssueAuthorizationCode(context, *who, checked->redirect, checked->scope,
                                            {{"access_type", checked->accessType}});
  const std::string value = checked->outOfBand
                                ? AnswerAddressValue(context.store.Hostile(), code.value)
                                : PercentEncode(code.value);
  return Destination(*checked, "code=" + value);
}

Response ApprovalPage(const Request& request) {
  const auto query = FormFields::Parse(request.query);
  const std::string* response = query ? query->Find("response") : nullptr;
  if (response == nullptr) return ErrorPage("invalid_request: Missing response.");
  const size_t code = response->find("code=");
  if (response->starts_with("error=")) {
    return HtmlResponse(
        200, HtmlPage("Denied " + *response, "<p>You denied access to the application.</p>"));
  }
  if (code == std::string::npos) return ErrorPage("invalid_request: Unknown response.");
  return HtmlResponse(200,
                      HtmlPage("Success " + *response,
                               "<p>Please copy this code, switch to your application and paste it "
                               "there:</p>\n<input id=\"code\" type=\"text\" readonly value=\"" +
                                   EscapeHtml(response->substr(code + 5)) + "\">"));
}

}  // namespace onlineupload::sandbox::youtube
