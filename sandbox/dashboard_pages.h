// dashboard_pages.h - the dashboard's HTML: the page with the videos and the request inspector,
// and one video's page.
#pragma once

#include <string>

#include "sandbox/dashboard.h"

namespace onlineupload::sandbox {

std::string VideoPath(const StoredVideo& video);  // "/videos/SERVICE/ID"
// serviceFilter: only that service's requests; empty: all.
std::string DashboardPage(const DashboardView& view, const std::string& serviceFilter);
std::string VideoPage(const StoredVideo& video, const DashboardView& view);

}  // namespace onlineupload::sandbox
