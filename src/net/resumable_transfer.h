// resumable_transfer.h - sends a file's bytes to an upload session, in one streaming request when
// nothing fails, and resumes from the session's own offset when something does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/cancellable_wait.h"
#include "net/post_context.h"
#include "net/retry_policy.h"
#include "net/session_dialect.h"
#include "net/session_reply.h"
#include "net/upload_session.h"
#include "platform/files.h"
#include "platform/http.h"

namespace onlineupload {

// The largest file an upload sends: the host interface counts a file's bytes in 32 bits.
inline constexpr uint64_t kLargestFileSent = UINT32_MAX;

class ResumableTransfer {
 public:
  static constexpr const char* kUserAgent = "onlineupload";

  explicit ResumableTransfer(RetryPolicy policy = RetryPolicy::FromSettings());

  // Sends session's file. After a transport failure, a 5xx, 408, 429 or the dialect's own
  // passing refusals it waits (RetryPolicy) and asks the session for its offset; a 409 asks at
  // once; a 401 asks after fresh credentials (once); a session gone (404, 410) is restarted
  // once and the file sent from its start; any other 4xx ends it. outcome[1] receives the last
  // exchange's status and the context its body (-1 and no text when it got no answer). 0 when the
  // session answered last (complete, refused, or failing after the last try: the status tells),
  // else the transport's failure or the cancellation.
  int32_t Send(PostContext& context, UploadSession& session, int32_t* outcome);

  // Pauses between tries: false ends the upload as cancelled. Tests may replace it.
  std::function<bool(PostContext& context, uint32_t waitMs)> wait;

 private:
  struct Attempt {
    int32_t status = 0;  // the transport's; 0 when an answer came
    SessionReply reply;
  };
  class Run;

  RetryPolicy policy;
};

}  // namespace onlineupload
