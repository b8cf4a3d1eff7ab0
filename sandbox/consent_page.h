// consent_page.h - the sign-in and consent page the services show, with Allow and Deny links that
// lead to the service's decision (EmulatedService::FollowConsent).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sandbox/server/http_server.h"
#include "sandbox/store.h"

namespace onlineupload::sandbox {

// The path, on every emulated host, that the consent page's links go to.
inline constexpr const char* kConsentDecisionPath = "/_sandbox/consent";

// A page naming the application and permissions, one Allow link per account and a Deny link.
// The links carry dialog's target so that the decision needs no server-side state.
std::string ConsentPage(const std::string& serviceTitle, const std::string& application,
                        const std::string& scope, const std::vector<Account>& accounts,
                        const Request& dialog);

// The dialog request a decision link refers to (same host and scheme), with allow and account;
// nullopt when decision is not a well-formed decision request.
struct ConsentDecision {
  Request dialog;
  bool allow = false;
  std::string account;
};
std::optional<ConsentDecision> ParseConsentDecision(const Request& decision);

// A Request for target (path and query) on host, as a browser would send it.
Request BrowserRequest(const std::string& host, const std::string& target, bool secure);

}  // namespace onlineupload::sandbox
