// dashboard_style.h - the dashboard's stylesheet and the script that reloads the page when new
// videos or requests arrive (unless a video is playing).
#pragma once

namespace onlineupload::sandbox {

extern const char* const kDashboardStylesheet;
extern const char* const kDashboardRefreshScript;

}  // namespace onlineupload::sandbox
