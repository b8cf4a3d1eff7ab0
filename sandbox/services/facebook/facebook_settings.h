// facebook_settings.h - what the emulated Facebook knows: its hosts, the demo application, the
// login-success page, lifetimes and the demo accounts.
#pragma once

#include <chrono>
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

}  // namespace onlineupload::sandbox::facebook
