// http_settings_internal.h - the environment settings that steer every HTTP request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shared/stall_timeout_internal.h"

namespace onlineupload::platform {

struct HttpEnvironmentSettings {
  // ONLINEUPLOAD_CA_BUNDLE: a PEM file trusted instead of the system store; empty: the store.
  std::string caBundle;
  // ONLINEUPLOAD_CONNECT_TO: HOST:PORT:CONNECT_HOST:CONNECT_PORT entries, one per element.
  std::vector<std::string> connectTo;
  // ONLINEUPLOAD_STALL_TIMEOUT_MS: how long a send or receive may go without progress.
  uint32_t stallTimeoutMs = kDefaultStallTimeoutMs;
};

// Reads the settings now, so a change of the environment applies to the next request.
HttpEnvironmentSettings ReadHttpEnvironmentSettings();

// The comma-separated entries of a connect-to list, trimmed, empty ones dropped.
std::vector<std::string> SplitConnectToList(const std::string& list);

}  // namespace onlineupload::platform
