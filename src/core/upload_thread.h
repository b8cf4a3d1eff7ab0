// upload_thread.h - one background upload: posts the request, stores the outcome, reports the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/status.h"
#include "core/thread.h"
#include "net/post_context.h"
#include "net/upload_request.h"
#include "onlineupload/onlineupload.h"
#include "platform/http.h"

namespace onlineupload {

// The transfer an upload thread runs: it reports to context (whose answer text it fills) and
// stores the HTTP status in outcome[1]; its result is the upload's status.
using UploadJob = std::function<int32_t(PostContext& context, int32_t* outcome)>;

class UploadThread : public Thread {
 public:
  // resultTarget points to the pair uploadResult, uploadHttpStatus. relayed: sink is an
  // uploader's relay, which tells the host of the end itself (after MarkCompletionDelivered).
  // job: what the thread sends (unset: request as one multipart post).
  UploadThread(UploadRequest* request, int32_t* resultTarget, UploadProgress* sink,
               bool relayed = false, UploadJob job = nullptr);
  ~UploadThread() override;  // gives a running upload up and joins it

  int32_t Run() override;
  // Waits for the upload and returns its status; E_FAIL when the thread never started. On the
  // upload thread itself it returns the status at once.
  virtual int32_t Wait();
  virtual bool Start();

  bool Running() const { return handle.Running(); }
  // Running, and the host has not been told of the end yet: no other upload may start.
  bool Busy() const { return Running() && !completionDelivered.load(); }
  void MarkCompletionDelivered() { completionDelivered.store(true); }

  // Gives the upload up: a transfer or service call carrying Abandonment() ends within 100 ms,
  // and the poster reports the cancellation.
  void Abandon() { abandonment->Cancel(); }
  bool Abandoned() const { return abandonment->Cancelled(); }
  const std::shared_ptr<platform::HttpCancellation>& Abandonment() const { return abandonment; }
  std::string ResponseText() const;

 private:
  UploadRequest* request;
  int32_t* resultTarget;
  UploadProgress* sink;
  const bool relayed;
  UploadJob job;
  std::shared_ptr<platform::HttpCancellation> abandonment =
      std::make_shared<platform::HttpCancellation>();
  std::atomic<bool> completionDelivered{false};
  const uint64_t serial;               // tells this upload's thread from others
  int32_t storedStatus = kStatusFail;  // written and read on the upload thread only
  mutable std::mutex responseMutex;
  std::string responseText;
};

}  // namespace onlineupload
