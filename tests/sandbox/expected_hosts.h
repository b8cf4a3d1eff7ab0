// expected_hosts.h - the host names the sandbox must emulate, written out independently of the
// sandbox's own list so the tests catch a host that goes missing.
#pragma once

#include <string>
#include <vector>

namespace onlineupload::testing {

inline const std::vector<std::string> kEmulatedHosts = {
    "www.facebook.com",      "graph.facebook.com",  "graph-video.facebook.com",
    "api.dailymotion.com",   "www.dailymotion.com", "upload.dailymotion.com",
    "upload.vimeo.com",
    "vimeo.com",             "www.vimeo.com",       "api.vimeo.com",
    "accounts.google.com",   "www.googleapis.com",  "oauth2.googleapis.com",
    "youtube.googleapis.com",
    "gdata.youtube.com",     "uploads.gdata.youtube.com", "www.youtube.com"};

}  // namespace onlineupload::testing
