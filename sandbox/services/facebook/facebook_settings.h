// facebook_settings.h - what the emulated Facebook knows: its hosts, the demo application, the
// login-success page, lifetimes and the demo accounts.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/store.h"

namespace onlineupload::sandbox::facebook {

inline constexpr const char* kServiceName = "facebook";
inline constexpr const char* kWebHost = "www.facebook.com";
inline constexpr const char* kGraphHost = "graph.facebook.com";
inline constexpr const char* kGraphVideoHost = "graph-video.facebook.com";
inline constexpr const char* kLoginSuccessPath = "/connect/login_success.html";

// The one registered application: the library's built-in defaults.
struct Application {
  std::string id;  // client_id
  std::string key;
  std::string secret;  // client_secret
  std::string name;
};
const Application& DemoApplication();

// "https://www.facebook.com/connect/login_success.html", the only redirect address allowed.
std::string LoginSuccessAddress();

inline constexpr std::chrono::seconds kCodeLifetime{600};
inline constexpr std::chrono::seconds kAccessTokenLifetime{5184000};  // 60 days
inline constexpr size_t kAccessTokenLength = 196;  // the service's ran to 150-250 characters

std::vector<Account> DemoAccounts();

// Today's Graph API: a user's token from the dialog lives hours, the long-lived one 60 days.
inline constexpr std::chrono::seconds kShortTokenLifetime{7200};
inline constexpr const char* kPageTokenKind = "page_access_token";

// A Page a demo account manages; its videos are published as the Page's.
struct Page {
  std::string id;
  std::string name;
  std::string ownerId;  // the account that manages it
};
// The demo accounts' Pages: two for the first, one for the second; others manage none.
const std::vector<Page>& DemoPages();
std::optional<Page> FindPage(const std::string& id);

}  // namespace onlineupload::sandbox::facebook
