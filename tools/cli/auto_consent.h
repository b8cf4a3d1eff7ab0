// auto_consent.h - the command as the user's browser on a sign-in page of the sandbox: it loads
// each page, chooses Allow, follows each address and hands every address (or page title) to the
// uploader until it recognises the service's answer.
#pragma once

#include <onlineupload/onlineupload.h>

#include <string>

#include "service_table.h"

namespace cli {

struct ConsentChoice {
  bool allow = true;
  std::string account;  // the account's name or id as the page lists it; empty: the first
};

// Returns the signedIn flag of the HandleRedirect call that consumed the answer. Throws Failure
// when the pages lead nowhere.
bool AutoConsent(IOnlineUploader& uploader, const ServiceInfo& service,
                 const std::string& authorizeUrl, const ConsentChoice& choice);

// The parts of a page the browser needs (exposed for tests).
std::string PageTitle(const std::string& html);
std::string DecisionLink(const std::string& html, const ConsentChoice& choice);  // empty: none
std::string UnescapeHtml(const std::string& text);

}  // namespace cli
