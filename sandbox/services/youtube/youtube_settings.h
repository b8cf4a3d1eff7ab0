// youtube_settings.h - what the emulated Google and YouTube know: their hosts, the demo
// application, the sign-in constants, lifetimes and the demo accounts.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "sandbox/store.h"

namespace onlineupload::sandbox::youtube {

inline constexpr const char* kServiceName = "youtube";
inline constexpr const char* kAccountsHost = "accounts.google.com";
inline constexpr const char* kApisHost = "www.googleapis.com";
inline constexpr const char* kDataApiHost = "gdata.youtube.com";
inline constexpr const char* kUploadHost = "uploads.gdata.youtube.com";
inline constexpr const char* kWebHost = "www.youtube.com";

inline constexpr const char* kOutOfBandRedirect = "urn:ietf:wg:oauth:2.0:oob";
inline constexpr const char* kApprovalPath = "/o/oauth2/approval";
inline constexpr const char* kCategoryScheme =
    "http://gdata.youtube.com/schemas/2007/categories.cat";
inline constexpr const char* kAtomNamespace = "http://www.w3.org/2005/Atom";
inline constexpr const char* kMediaNamespace = "http://search.yahoo.com/mrss/";
inline constexpr const char* kYouTubeNamespace = "http://gdata.youtube.com/schemas/2007";

// The one registered installed application: the library's built-in defaults.
struct Application {
  std::string clientId;
  std::string clientSecret;
  std::string developerKey;
  std::string name;
};
const Application& DemoApplication();

inline constexpr std::chrono::seconds kCodeLifetime{600};
inline constexpr std::chrono::seconds kAccessTokenLifetime{3600};

// Account properties: "username" (the channel's user name), "display" (its display name; absent:
// the profile has no display attribute). uploadLengthLimit 0: no maximum-duration element.
std::vector<Account> DemoAccounts();
std::string UserNameOf(const Account& account);

}  // namespace onlineupload::sandbox::youtube
