// sandbox_banner.h - what the command prints about a running sandbox: the settings to export,
// the dashboard, a ready curl line, the demo applications and accounts.
#pragma once

#include <string>

#include "sandbox/sandbox.h"
#include "sandbox_command.h"

namespace cli {

onlineupload::sandbox::Sandbox::Options SandboxSettings(const SandboxOptions& options);
// Lines for a shell: export lines first, then comments.
std::string SandboxBanner(const onlineupload::sandbox::Sandbox& sandbox);
// "curl --cacert CA --connect-to A --connect-to B ... " (ends with a space).
std::string CurlCommand(const onlineupload::sandbox::Sandbox& sandbox);

}  // namespace cli
