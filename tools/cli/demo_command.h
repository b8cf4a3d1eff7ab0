// demo_command.h - onlineupload demo: the sandbox in-process, a sample video, and every service
// the build offers signed in, asked for limits and categories, uploaded to and (YouTube) given a
// playlist, with the watch addresses and the dashboard at the end.
#pragma once

#include <cstdint>

#include "sandbox_command.h"

namespace cli {

struct DemoOptions {
  SandboxOptions sandbox;
  bool keep = false;     // leave the sandbox running until Ctrl-C
  uint64_t maxRate = 0;  // bytes per second; 0: full speed (a watchable rate on a terminal)
};

int Demo(const DemoOptions& options);

}  // namespace cli
