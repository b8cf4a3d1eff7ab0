// web_page.cpp - a page fetched by its address as a host's browser would, and the title it shows.
#include "support/web_page.h"

namespace onlineupload::testing {

ServiceAnswer FetchPage(const std::string& address) {
  const bool secure = address.starts_with("https://");
  const std::string rest = address.substr(secure ? 8 : 7);
  ServiceCall call;
  call.host = rest.substr(0, rest.find('/'));
  call.port = secure ? 443 : 80;
  call.path = rest.substr(call.host.size());
  return PerformServiceCall(call);
}

std::string PageTitle(const std::string& html) {
  const size_t start = html.find("<title>");
  if (start == std::string::npos) return "";
  const std::string escaped = html.substr(start + 7, html.find("</title>") - start - 7);
  std::string title;
  for (size_t at = 0; at < escaped.size(); ++at) {
    title += escaped[at];
    if (escaped.compare(at, 5, "&amp;") == 0) at += 4;
  }
  return title;
}

}  // namespace onlineupload::testing
