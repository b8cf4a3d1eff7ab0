// facebook_settings.cpp - what the emulated Facebook knows: its hosts, the demo application, the
// login-success page, lifetimes and the demo accounts.
#include "sandbox/services/facebook/facebook_settings.h"

#include "onlineupload/credentials.h"

namespace onlineupload::sandbox::facebook {

const Application& DemoApplication() {
  static const Application application{ONLINEUPLOAD_FACEBOOK_APP_ID, ONLINEUPLOAD_FACEBOOK_APP_KEY,
                                       ONLINEUPLOAD_FACEBOOK_APP_SECRET, "onlineupload demo"};
  return application;
}

std::string LoginSuccessAddress() { return std::string("https://") + kWebHost + kLoginSuccessPath; }

std::vector<Account> DemoAccounts() {
  Account demo;
  demo.service = kServiceName;
  demo.id = "100004417283651";
  demo.name = "Demo User";
  demo.uploadSizeLimit = 1073741824;
  demo.uploadLengthLimit = 1200;
  Account large = demo;
  large.id = "100007725190384";
  large.name = "Large Uploads";
  large.uploadSizeLimit = 10737418240ull;  // beyond 32 bits, as some pages are allowed
  large.uploadLengthLimit = 14400;
  return {demo, large};
}

const std::vector<Page>& DemoPages() {
  static const std::vector<Page> pages{
      {"104552338961422", "Demo Kitchen", "100004417283651"},
      {"108813476200934", "Demo Bike Shop", "100004417283651"},
      {"112907353366519", "Large Uploads Studio", "100007725190384"}};
  return pages;
}

std::optional<Page> FindPage(const std::string& id) {
  for (const Page& page : DemoPages())
    if (page.id == id) return page;
  return std::nullopt;
}

}  // namespace onlineupload::sandbox::facebook
