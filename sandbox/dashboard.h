// dashboard.h - the sandbox's own pages for host developers: every published video with its
// service, account, metadata, size, player and watch page, the sign-ins with their granted scope,
// and the request inspector.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/request_inspector.h"
#include "sandbox/server/http_server.h"
#include "sandbox/store.h"

namespace onlineupload::sandbox {

struct DashboardView {
  const SandboxStore& store;
  std::function<std::string(const StoredVideo&)> watchUrl;  // empty text: no watch page
  std::vector<std::string> demoLines;                       // credentials and accounts
  const RequestInspector* inspector = nullptr;              // null: no request inspector
  // The service's own watch page of a video, answered in-process; nullopt: none.
  std::function<std::optional<Response>(const StoredVideo&)> watchPage;
  std::vector<std::string> services;  // names, for the inspector's filter
};

// "/" (videos and requests; "?service=NAME" filters the requests), "/dashboard.css",
// "/state.json", "/videos.json", "/requests.json", "/videos/SERVICE/ID", its "/file" and its
// "/watch" (the sandbox's copy of the service's watch page); nullopt for other paths.
std::optional<Response> DashboardResponse(const Request& request, const DashboardView& view);

}  // namespace onlineupload::sandbox
