// current_settings.h - what the emulated Vimeo of today's API knows: its hosts, the demo
// application with its registered redirect addresses, the scopes and lifetimes.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace onlineupload::sandbox::vimeo {

inline constexpr const char* kApiHost = "api.vimeo.com";
inline constexpr const char* kTusHost = "files.tus.vimeo.com";
inline constexpr const char* kTusPath = "/files/";
inline constexpr std::chrono::seconds kCodeLifetime{600};
// The grants of today's sign-in, apart from the classic ones.
inline constexpr const char* kCodeKind = "code";
inline constexpr const char* kBearerKind = "bearer_token";

// The one registered application: the library's built-in credentials and redirect addresses.
struct Application {
  std::string clientId;
  std::string clientSecret;
  std::string name;
  std::string uri;  // "/apps/ID"
  std::vector<std::string> redirectUris;
};
const Application& DemoApplication();

// A registered address exactly; a loopback one (http://127.0.0.1/...) with any port, as native
// applications' listeners pick theirs.
bool IsRegisteredRedirect(const std::string& uri);

// Scope words the authorization page knows.
bool IsKnownScope(const std::string& word);
// Whether a space-separated scope holds word.
bool ScopeHas(const std::string& scope, const std::string& word);

// https://vimeo.com/ID
std::string CurrentWatchAddress(const std::string& videoId);

}  // namespace onlineupload::sandbox::vimeo
