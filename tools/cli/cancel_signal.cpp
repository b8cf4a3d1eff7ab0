// cancel_signal.cpp - Ctrl-C as a request to cancel: the first one is noted, a second one ends the
// program at once.
#include "cancel_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace cli {
namespace {

std::atomic<bool> cancelRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int) {
  if (cancelRequested.exchange(true)) _exit(130);
  static const char note[] = "\ncancelling (Ctrl-C again to stop at once)\n";
  (void)!write(STDERR_FILENO, note, sizeof note - 1);
}

}  // namespace

void InstallCancelHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a prompt waiting for input returns at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool CancelRequested() { return cancelRequested.load(); }

}  // namespace cli
