// authorization_code.cpp - the code Google's consent page issues when the user allows access, for
// the classic and today's sign-in alike.
#include "sandbox/services/youtube/authorization_code.h"

#include "sandbox/services/youtube/google_values.h"
#include "sandbox/services/youtube/youtube_settings.h"

namespace onlineupload::sandbox::youtube {

std::optional<Account> ConsentingAccount(ServiceContext& context, const std::string& account) {
  return account.empty() ? context.store.FirstAccount(kServiceName)
                         : context.store.FindAccount(kServiceName, account);
}

Grant IssueAuthorizationCode(ServiceContext& context, const Account& account,
                             const std::string& redirect, const std::string& scope,
                             std::map<std::string, std::string> extra) {
  Grant code;
  code.service = kServiceName;
  code.kind = "code";
  code.value = NewAuthorizationCode();
  code.accountId = account.id;
  code.clientId = DemoApplication().clientId;
  code.redirectUri = redirect;
  code.scope = scope;
  code.extra = std::move(extra);
  return context.store.Issue(code, kCodeLifetime);
}

}  // namespace onlineupload::sandbox::youtube
