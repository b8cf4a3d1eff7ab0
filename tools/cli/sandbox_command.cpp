// sandbox_command.cpp - onlineupload sandbox: the service emulator in the foreground, with the
// settings a shell, a host program or curl needs to reach it.
#include "sandbox_command.h"

#include <signal.h>

#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "failure.h"
#include "sandbox/console_text.h"
#include "sandbox/cut_option.h"
#include "sandbox/sandbox.h"
#include "sandbox_banner.h"

namespace cli {
namespace {

using onlineupload::sandbox::Request;

void LogRequest(const Request& request, int status) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::cerr << onlineupload::sandbox::RequestLogLine(request, status) << std::endl;
}

}  // namespace

int RunSandbox(const SandboxOptions& options) {
  // Blocked before the server threads start, so that they inherit the mask and only sigwait
  // sees the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::optional<onlineupload::sandbox::CutOption> cut;
  if (!options.cutUpload.empty()) {
    cut = onlineupload::sandbox::ParseCutOption(options.cutUpload);
    if (!cut) throw Failure("--cut-upload wants /PATH:BYTES, not " + options.cutUpload, kExitUsage);
  }
  onlineupload::sandbox::Sandbox sandbox(SandboxSettings(options));
  sandbox.SetReporter(LogRequest);
  if (!sandbox.Start())
    throw Failure("the sandbox cannot start (ports in use, or the data directory is not writable)");
  if (cut) sandbox.InjectFault("", cut->pathPrefix, onlineupload::sandbox::CutFault(*cut));
  std::cout << SandboxBanner(sandbox) << "# stop with Ctrl-C" << std::endl;
  int received = 0;
  sigwait(&stopSignals, &received);
  std::cerr << "onlineupload sandbox: stopping (" << strsignal(received) << ")" << std::endl;
  sandbox.Stop();
  return kExitSuccess;
}

}  // namespace cli
