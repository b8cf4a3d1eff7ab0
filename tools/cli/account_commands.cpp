// account_commands.cpp - login, logout and whoami: signing in, forgetting a stored sign-in and
// naming the signed-in account.
#include "account_commands.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "failure.h"
#include "json_line.h"
#include "operations.h"
#include "sign_in.h"
#include "token_store.h"
#include "uploader_handle.h"

namespace cli {

int Login(const ServiceInfo& service, const CommandOptions& options) {
  ConsoleProgress sink;
  UploaderHandle uploader(service, sink, options.credentials);
  TokenStore store;
  if (KeepsRefreshToken(service)) store.Load();  // a damaged store stops here, untouched
  SignInWithBrowser(uploader, options.signIn);
  if (!KeepsRefreshToken(service)) {
    std::cout << "Signed in to " << service.title << ". " << service.title
              << " gives a host nothing to keep, so every later command signs in again"
              << (options.signIn.autoConsent ? " (with --auto-consent against the sandbox)." : ".")
              << "\n";
    return kExitSuccess;
  }
  const std::string token = HeldRefreshToken(uploader);
  store.Put(StoreKey(service), token);
  store.Save();
  std::cout << "Signed in to " << service.title << "; the sign-in is kept in " << store.FilePath()
            << "\n";
  if (options.showToken) std::cout << "refresh token: " << token << "\n";
  return kExitSuccess;
}

int Logout(const ServiceInfo& service, const CommandOptions&) {
  if (!KeepsRefreshToken(service)) {
    std::cout << service.title
              << " keeps no sign-in between commands; there is nothing to forget.\n";
    return kExitSuccess;
  }
  TokenStore store;
  store.Load();
  if (!store.Remove(StoreKey(service))) {
    std::cout << "No " << service.title << " sign-in is stored.\n";
    return kExitSuccess;
  }
  store.Save();
  std::cout << "The stored " << service.title << " sign-in is forgotten.\n";
  return kExitSuccess;
}

int WhoAmI(const ServiceInfo& service, const CommandOptions& options) {
  if (!service.hasProfile)
    throw Failure(
        std::string(service.title) +
            " does not tell the account's name; whoami works for youtube, and for dailymotion "
            "with --api current",
        kExitUsage);
  ConsoleProgress sink;
  UploaderHandle uploader(service, sink, options.credentials);
  TokenStore store;
  store.Load();
  EnsureSignedIn(uploader, &store, options.signIn);
  const Profile profile = ReadProfile(uploader);
  if (options.json) {
    std::cout << JsonLine({{"service", service.name},
                           {"user_name", profile.userName},
                           {"display_name", profile.displayName},
                           {"token_lifetime_seconds", profile.tokenLifetime}})
              << "\n";
    return kExitSuccess;
  }
  std::cout << "user name:      " << (profile.userName.empty() ? "(not given)" : profile.userName)
            << "\ndisplay name:   "
            << (profile.displayName.empty() ? "(not given)" : profile.displayName)
            << "\ntoken lifetime: "
            << (profile.tokenLifetime < 0 ? std::string("(not given)")
                                          : std::to_string(profile.tokenLifetime) + " s")
            << "\n";
  return kExitSuccess;
}

}  // namespace cli
