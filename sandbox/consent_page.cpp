// consent_page.cpp - the sign-in and consent page the services show, with Allow and Deny links that
// lead to the service's decision (EmulatedService::FollowConsent).
#include "sandbox/consent_page.h"

#include "sandbox/responses.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox {
namespace {

std::string DecisionLink(const Request& dialog, bool allow, const std::string& account) {
  std::string link = std::string(kConsentDecisionPath) + "?dialog=" + PercentEncode(dialog.target) +
                     "&allow=" + (allow ? "1" : "0");
  if (!account.empty()) link += "&account=" + PercentEncode(account);
  return link;
}

}  // namespace

std::string ConsentPage(const std::string& serviceTitle, const std::string& application,
                        const std::string& scope, const std::vector<Account>& accounts,
                        const Request& dialog) {
  std::string html = "<h1>" + EscapeHtml(serviceTitle) + "</h1>\n<p>The application <b>" +
                     EscapeHtml(application) + "</b> asks for: " + EscapeHtml(scope) +
                     "</p>\n<ul>\n";
  for (const Account& account : accounts) {
    html += "<li><a id=\"allow-" + EscapeHtml(account.id) + "\" href=\"" +
            EscapeHtml(DecisionLink(dialog, true, account.id)) + "\">Allow as " +
            EscapeHtml(account.name) + "</a></li>\n";
  }
  html += "</ul>\n<p><a id=\"deny\" href=\"" + EscapeHtml(DecisionLink(dialog, false, "")) +
          "\">Deny</a></p>";
  return HtmlPage(serviceTitle + " - allow access?", html);
}

std::optional<ConsentDecision> ParseConsentDecision(const Request& decision) {
  const auto fields = FormFields::Parse(decision.query);
  if (!fields) return std::nullopt;
  const std::string* target = fields->Find("dialog");
  const std::string* allow = fields->Find("allow");
  if (target == nullptr || allow == nullptr || !target->starts_with("/") ||
      (*allow != "0" && *allow != "1")) {
    return std::nullopt;
  }
  ConsentDecision result;
  result.dialog = BrowserRequest(decision.Host(), *target, decision.secure);
  result.allow = *allow == "1";
  if (const std::string* account = fields->Find("account")) result.account = *account;
  return result;
}

Request BrowserRequest(const std::string& host, const std::string& target, bool secure) {
  Request request;
  request.secure = secure;
  request.method = "GET";
  request.target = target;
  const size_t question = target.find('?');
  request.path = target.substr(0, question);
  request.query = question == std::string::npos ? "" : target.substr(question + 1);
  request.version = "HTTP/1.1";
  request.headers.push_back({"Host", host});
  request.raw = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
  request.bodyComplete = true;
  return request;
}

}  // namespace onlineupload::sandbox
