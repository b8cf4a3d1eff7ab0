// emulated_hosts.h - the public host names the sandbox answers for and its own dashboard names.
#pragma once

#include <string>
#include <vector>

namespace onlineupload::sandbox {

// Every service host the sandbox certificate covers and ONLINEUPLOAD_CONNECT_TO maps.
const std::vector<std::string>& EmulatedHosts();

// Host names under which the sandbox serves its own dashboard.
bool IsDashboardHost(const std::string& host);

}  // namespace onlineupload::sandbox
