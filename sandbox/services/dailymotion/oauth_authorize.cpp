// oauth_authorize.cpp - Dailymotion's authorization page: its checks, the consent page, and the
// redirect address that Allow and Deny lead to; the classic one on the API host, today's on the
// web host.
#include "sandbox/services/dailymotion/oauth_authorize.h"

#include "sandbox/consent_page.h"
#include "sandbox/generation.h"
#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/services/dailymotion/dailymotion_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::dailymotion {
namespace {

// What differs between the classic sign-in (API host) and today's (web host).
struct Generation {
  bool current;
  const std::string& redirectUri;
  bool (*knownScope)(std::string_view);
  const char* defaultScope;  // when the request names none; empty: a scope is required
};

Generation Classic() { return {false, DemoApplication().redirectUri, IsKnownScope, "read"}; }

Generation Current() { return {true, DemoApplication().currentRedirectUri, IsCurrentScope, ""}; }

struct AuthorizeRequest {
  std::string scope;  // the requested scopes, separated by single spaces
  std::string state;  // handed back unchanged; may be absent
  bool hasState = false;
  std::string error;  // a fault the application hears of through the redirect address
};

// The scopes of a "+"- or space-separated list, or empty text when one is unknown.
std::string NormalisedScope(const std::string& requested, const Generation& generation) {
  std::string scopes;
  size_t start = 0;
  while (start <= requested.size()) {
    const size_t end = std::min(requested.find(' ', start), requested.size());
    const std::string scope = requested.substr(start, end - start);
    if (!scope.empty()) {
      if (!generation.knownScope(scope)) return "";
      scopes += (scopes.empty() ? "" : " ") + scope;
    }
    start = end + 1;
  }
  return scopes;
}

// The request's parameters when it names the demo application and its redirect address;
// otherwise the reason in *error, for a page of its own (no redirect to an unchecked address).
std::optional<AuthorizeRequest> CheckAuthorize(const Request& request, const Generation& generation,
                                               std::string* error) {
  const auto query = FormFields::Parse(request.query);
  const std::string* clientId = query ? query->Find("client_id") : nullptr;
  const std::string* redirect = query ? query->Find("redirect_uri") : nullptr;
  if (request.method != "GET" || clientId == nullptr || query->Count("client_id") != 1 ||
      *clientId != DemoApplication().key) {
    *error = "invalid_client: the client_id is not a registered API key.";
    return std::nullopt;
  }
  if (redirect == nullptr || query->Count("redirect_uri") != 1 ||
      *redirect != generation.redirectUri) {
    *error = "redirect_uri_mismatch: the redirect_uri is not the application's callback URL.";
    return std::nullopt;
  }
  AuthorizeRequest checked;
  if (const std::string* state = query->Find("state")) {
    checked.state = *state;
    checked.hasState = true;
  }
  const std::string* type = query->Find("response_type");
  const std::string* scope = query->Find("scope");
  const std::string* display = query->Find("display");
  if (type == nullptr || *type != "code") {
    checked.error = "unsupported_response_type";
  } else if (display != nullptr && *display != "page" && *display != "popup" &&
             *display != "mobile") {
    checked.error = "invalid_request";
  } else {
    checked.scope =
        NormalisedScope(scope != nullptr ? *scope : generation.defaultScope, generation);
    if (checked.scope.empty()) checked.error = "invalid_scope";
  }
  return checked;
}

std::string WithState(std::string address, const AuthorizeRequest& request) {
  if (request.hasState) address += "&state=" + PercentEncode(request.state);
  return address;
}

std::string ErrorRedirect(const AuthorizeRequest& request, const Generation& generation,
                          const std::string& error, const std::string& description) {
  return WithState(generation.redirectUri + "?error=" + error +
                       "&error_description=" + PercentEncode(description),
                   request);
}

Response Page(const Request& request, const Generation& generation, ServiceContext& context) {
  std::string error;
  const auto checked = CheckAuthorize(request, generation, &error);
  if (!checked) {
    return HtmlResponse(
        400, HtmlPage("Dailymotion - error", "<h1>This application cannot sign you in.</h1>\n<p>" +
                                                 EscapeHtml(error) + "</p>"));
  }
  if (!checked->error.empty())
    return Redirect(
        ErrorRedirect(*checked, generation, checked->error, "The request is not valid."));
  return HtmlResponse(200, ConsentPage("Dailymotion", DemoApplication().name, checked->scope,
                                       context.store.Accounts(kServiceName), request));
}

std::optional<std::string> Decide(const Request& dialog, const Generation& generation, bool allow,
                                  const std::string& account, ServiceContext& context) {
  std::string error;
  const auto checked = CheckAuthorize(dialog, generation, &error);
  if (!checked) return std::nullopt;
  if (!checked->error.empty())
    return ErrorRedirect(*checked, generation, checked->error, "The request is not valid.");
  if (!allow) {
    return ErrorRedirect(*checked, generation, "access_denied",
                         "The user denied access to your application.");
  }
  const auto who = account.empty() ? context.store.FirstAccount(kServiceName)
                                   : context.store.FindAccount(kServiceName, account);
  if (!who) return std::nullopt;
  Grant code;
  code.service = kServiceName;
  code.kind = "code";
  code.accountId = who->id;
  code.clientId = DemoApplication().key;
  code.redirectUri = generation.redirectUri;
  code.scope = checked->scope;
  if (generation.current) code.extra[kGenerationKey] = kCurrentGeneration;
  std::string scopeParameter = checked->scope;
  for (char& c : scopeParameter) c = c == ' ' ? '+' : c;
  return WithState(generation.redirectUri + "?code=" +
                       AnswerAddressValue(context.store.Hostile(),
                                          context.store.Issue(code, kCodeLifetime, 40).value) +
                       "&scope=" + scopeParameter,
                   *checked);
}

}  // namespace

Response AuthorizePage(const Request& request, ServiceContext& context) {
  return Page(request, Classic(), context);
}

std::optional<std::string> DecideAuthorization(const Request& dialog, bool allow,
                                               const std::string& account,
                                               ServiceContext& context) {
  return Decide(dialog, Classic(), allow, account, context);
}

Response CurrentAuthorizePage(const Request& request, ServiceContext& context) {
  return Page(request, Current(), context);
}

std::optional<std::string> DecideCurrentAuthorization(const Request& dialog, bool allow,
                                                      const std::string& account,
                                                      ServiceContext& context) {
  return Decide(dialog, Current(), allow, account, context);
}

}  // namespace onlineupload::sandbox::dailymotion
