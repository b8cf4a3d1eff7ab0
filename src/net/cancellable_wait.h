// cancellable_wait.h - a pause between tries that the host's cancel and the owner's release end.
#pragma once

#include <cstdint>

#include "net/post_context.h"

namespace onlineupload {

// Waits milliseconds unless the upload is given up first: a release ends the wait at once, the
// host's cancellation (asked every 100 ms) within 100 ms. False when it was given up.
bool WaitUnlessCancelled(PostContext& context, uint32_t milliseconds);

}  // namespace onlineupload
