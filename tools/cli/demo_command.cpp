// demo_command.cpp - onlineupload demo: the sandbox in-process, a sample video, and every service
// the build offers signed in, asked for limits and categories, uploaded to and (YouTube) given a
// playlist, with the watch addresses and the dashboard at the end.
#include "demo_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "cancel_signal.h"
#include "failure.h"
#include "operations.h"
#include "sample_video.h"
#include "sandbox/sandbox.h"
#include "sandbox_banner.h"
#include "service_table.h"
#include "sign_in.h"
#include "uploader_handle.h"

namespace cli {
namespace {

using onlineupload::sandbox::Sandbox;

constexpr uint64_t kWatchableRate = 512 * 1024;  // bytes a second: the sample takes 1.6 s

struct DemoResult {
  const ServiceInfo* service;
  std::string outcome;  // the watch address, or why there is none
  bool failed = false;
};

void ShowLimits(UploaderHandle& uploader) {
  const UploadLimits limits = ReadLimits(uploader);
  std::cout << "  limits: "
            << (limits.maxBytes ? ByteSize(static_cast<uint64_t>(*limits.maxBytes))
                                : "no size limit")
            << ", "
            << (limits.maxSeconds
                    ? std::to_string(static_cast<long long>(*limits.maxSeconds)) + " s"
                    : "no length limit")
            << "\n";
}

// Shows the categories and returns the first one's id (empty: none).
std::string ShowCategories(UploaderHandle& uploader) {
  const auto categories = ReadCategories(uploader);
  if (!categories) {
    std::cout << "  categories: " << uploader.Service().title << " has none\n";
    return "";
  }
  std::cout << "  categories: " << categories->size();
  for (size_t i = 0; i < categories->size() && i < 4; ++i)
    std::cout << (i == 0 ? " (" : ", ") << (*categories)[i].id << " " << (*categories)[i].name;
  std::cout << (categories->size() > 4 ? ", ...)" : categories->empty() ? "" : ")") << "\n";
  return categories->empty() ? "" : (*categories)[0].id;
}

// The sandbox's copy of a video's watch page, which a plain browser can open.
std::string SandboxWatchPage(const Sandbox& sandbox, const ServiceInfo& service,
                             const std::string& videoId) {
  return sandbox.DashboardUrl() + "videos/" + service.name + "/" + videoId + "/watch";
}

std::string RunService(const Sandbox& sandbox, const ServiceInfo& service,
                       const std::string& sample, uint64_t maxRate) {
  ConsoleProgress progress(stderr, maxRate);
  UploaderHandle uploader(service, progress, {});
  SignInOptions signIn;
  signIn.autoConsent = true;
  SignInWithBrowser(uploader, signIn);
  std::cout << "  signed in (the command chose Allow on the sandbox's consent page)\n";
  ShowLimits(uploader);
  VideoDetails details;
  details.category = ShowCategories(uploader);
  details.title = std::string("onlineupload demo on ") + service.title;
  details.description = "A sample clip published by onlineupload demo.";
  details.tags = "onlineupload,demo";
  details.privacy = "public";
  std::cout << std::flush;
  const UploadOutcome outcome = PerformUpload(uploader, progress, sample, details);
  std::cout << "  published: " << outcome.pageUrl << "\n";
  const std::string copy = SandboxWatchPage(sandbox, service, outcome.videoId);
  if (service.hasPlaylists) {
    const std::string playlist = CreatePlaylist(uploader, "onlineupload demo", "Made by the demo.");
    AddToPlaylist(uploader, playlist, outcome.videoId);
    std::cout << "  playlist " << playlist << " holds video " << outcome.videoId << "\n";
  }
  return outcome.pageUrl + " (in a browser: " + copy + ")";
}

void WaitForCtrlC() {
  while (!CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace

int Demo(const DemoOptions& options) {
  Sandbox sandbox(SandboxSettings(options.sandbox));
  if (!sandbox.Start()) throw Failure("the sandbox cannot start (ports in use?)");
  // The library and the command's browser reach the emulated services through these.
  setenv("ONLINEUPLOAD_CONNECT_TO", sandbox.ConnectToSetting().c_str(), 1);
  setenv("ONLINEUPLOAD_CA_BUNDLE", sandbox.CaBundlePath().c_str(), 1);
  std::cout << "onlineupload demo: the sandbox emulates the services on 127.0.0.1 (dashboard "
            << sandbox.DashboardUrl() << ")\n";
  const std::string sample = sandbox.DataDirectory() + "/onlineupload-demo-sample.mp4";
  const uint64_t sampleSize = WriteSampleVideo(sample);
  std::cout << "sample video: " << sample << " (" << ByteSize(sampleSize) << ")\n"
            << "Sign-ins stay in this process; nothing is written to the token store.\n";

  // Loopback is so fast that a bar on a terminal would jump from 0 to 100%; held to a rate a
  // person can watch unless --max-rate says otherwise.
  const uint64_t rate = options.maxRate != 0         ? options.maxRate
                        : isatty(STDERR_FILENO) == 1 ? kWatchableRate
                                                     : 0;
  std::vector<DemoResult> results;
  for (const ServiceInfo* chosen : Services()) {
    const ServiceInfo& service = *chosen;
    std::cout << "\n"
              << service.title << (service.api == Api::kCurrent ? " (today's API)" : "") << "\n"
              << std::flush;
    DemoResult result{&service, "", false};
    try {
      result.outcome = RunService(sandbox, service, sample, rate);
    } catch (const Unavailable&) {
      result.outcome = "not in this build yet (its uploader gives no sign-in address)";
      std::cout << "  skipped: " << result.outcome << "\n";
    } catch (const Failure& failure) {
      if (failure.ExitCode() == kExitCancelled) throw;
      result.outcome = std::string("failed: ") + failure.what();
      result.failed = true;
      std::cout << "  " << result.outcome << "\n";
    }
    results.push_back(result);
  }

  std::cout << "\nWatch addresses (served by the sandbox):\n";
  bool failed = false;
  for (const DemoResult& result : results) {
    std::cout << "  " << result.service->name << ": " << result.outcome << "\n";
    failed = failed || result.failed;
  }
  std::cout << "dashboard: " << sandbox.DashboardUrl() << "\n" << std::flush;
  if (options.keep && !CancelRequested()) {
    std::cout << "The sandbox keeps running for the dashboard; stop it with Ctrl-C.\n"
              << SandboxBanner(sandbox) << std::flush;
    WaitForCtrlC();
  }
  sandbox.Stop();
  return failed ? kExitFailure : kExitSuccess;
}

}  // namespace cli
