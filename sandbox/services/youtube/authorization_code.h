// authorization_code.h - the code Google's consent page issues when the user allows access, for
// the classic and today's sign-in alike.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::youtube {

// The account a consent chose (its id or name; empty: the first one); nullopt when unknown.
std::optional<Account> ConsentingAccount(ServiceContext& context, const std::string& account);

// A new code of the demo application for account, redirect and scope, with extra values kept
// for the exchange.
Grant IssueAuthorizationCode(ServiceContext& context, const Account& account,
                             const std::string& redirect, const std::string& scope,
                             std::map<std::string, std::string> extra);

}  // namespace onlineupload::sandbox::youtube
