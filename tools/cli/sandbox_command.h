// sandbox_command.h - onlineupload sandbox: the service emulator in the foreground, with the
// settings a shell, a host program or curl needs to reach it.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

struct SandboxOptions {
  uint16_t httpPort = 0;
  uint16_t httpsPort = 0;
  std::string dataDirectory;
  bool proxy = false;             // also an HTTP proxy for the emulated hosts (a browser's way in)
  uint16_t proxyPort = 0;         // 0: any free port
  unsigned maxConnections = 256;  // served at once by each listener; 0: no cap
  uint32_t idleTimeoutSeconds = 60;  // 0: never
  std::string hostile;    // the sandbox program's --hostile value; empty: the normal mode
  std::string cutUpload;  // PATH:BYTES: the first request for PATH is cut after BYTES
};

// Runs until SIGINT, SIGTERM or SIGHUP; returns the exit code or throws Failure.
int RunSandbox(const SandboxOptions& options);

}  // namespace cli
