// web_client.h - the few page loads the command makes as a browser would (sign-in pages), over
// libcurl with the same connect-to and CA settings the library honours.
#pragma once

#include <string>

namespace cli {

struct WebPage {
  long status = 0;       // 0: no answer; error and transportError say why
  std::string location;  // of a redirect, as sent
  std::string body;
  std::string error;
  int transportError = 0;  // libcurl's code
};

WebPage FetchPage(const std::string& url, long timeoutSeconds = 30);

// base's scheme and host with reference's path when reference is not absolute.
std::string ResolveAddress(const std::string& base, const std::string& reference);

}  // namespace cli
