// youtube_settings.cpp - what the emulated Google and YouTube know: their hosts, the demo
// application, the sign-in constants, lifetimes and the demo accounts.
#include "sandbox/services/youtube/youtube_settings.h"

#include "onlineupload/credentials.h"

namespace onlineupload::sandbox::youtube {

const Application& DemoApplication() {
  static const Application application{ONLINEUPLOAD_YOUTUBE_CLIENT_ID,
                                       ONLINEUPLOAD_YOUTUBE_CLIENT_SECRET,
                                       ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY, "onlineupload demo"};
  return application;
}

std::vector<Account> DemoAccounts() {
  Account demo;
  demo.service = kServiceName;
  demo.id = "UCx7Jm2QdV4pL9sKe3RtWb8A";
  demo.name = "Demo User";
  demo.uploadSizeLimit = 2147483648ull;
  demo.uploadLengthLimit = 900;  // fifteen minutes until the account is verified
  demo.properties = {{"username", "demouser"}, {"display", "Demo User"}};
  Account verified = demo;
  verified.id = "UCq3Nf8ZkT1wR6yHm5VpXc2D";
  verified.name = "Verified Channel";
  verified.uploadLengthLimit = 43200;
  verified.properties = {{"username", "verifiedchannel"}, {"display", "Verified Channel"}};
  return {demo, verified};
}

std::string UserNameOf(const Account& account) {
  const auto found = account.properties.find("username");
  return found != account.properties.end() ? found->second : account.id;
}

}  // namespace onlineupload::sandbox::youtube
