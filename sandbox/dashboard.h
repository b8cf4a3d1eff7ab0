// dashboard.h - the sandbox's own pages: every published video with its metadata, size and
// service, one video's details and its file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/server/http_server.h"
#include "sandbox/store.h"

namespace onlineupload::sandbox {

struct DashboardView {
  const SandboxStore& store;
  std::function<std::string(const StoredVideo&)> watchUrl;  // empty text: no watch page
  std::vector<std::string> demoLines;                       // credentials and accounts
};

// "/" (the list), "/videos.json", "/videos/SERVICE/ID" and "/videos/SERVICE/ID/file"; nullopt
// for other paths.
std::optional<Response> DashboardResponse(const Request& request, const DashboardView& view);

}  // namespace onlineupload::sandbox
