// cancel_signal.h - Ctrl-C as a request to cancel: the first one is noted, a second one ends the
// program at once.
#pragma once

namespace cli {

void InstallCancelHandler();
bool CancelRequested();  // safe from any thread

}  // namespace cli
