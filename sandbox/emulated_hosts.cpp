// emulated_hosts.cpp - the public host names the sandbox answers for and its own dashboard names.
#include "sandbox/emulated_hosts.h"

namespace onlineupload::sandbox {

const std::vector<std::string>& EmulatedHosts() {
  static const std::vector<std::string> hosts = {
      "www.facebook.com",
      "graph.facebook.com",
      "graph-video.facebook.com",
      "api.dailymotion.com",
      "www.dailymotion.com",
      "upload.dailymotion.com",
      "vimeo.com",
      "www.vimeo.com",
      "api.vimeo.com",
      "upload.vimeo.com",
      "accounts.google.com",
      "www.googleapis.com",
      "oauth2.googleapis.com",
      "youtube.googleapis.com",
      "gdata.youtube.com",
      "uploads.gdata.youtube.com",
      "www.youtube.com",
  };
  return hosts;
}

bool IsDashboardHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "sandbox.localhost";
}

}  // namespace onlineupload::sandbox
