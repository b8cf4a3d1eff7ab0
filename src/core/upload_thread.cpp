// upload_thread.cpp - one background upload: posts the request, stores the outcome, reports the
// end.
#include "core/upload_thread.h"

#include <utility>

#include "base/status.h"
#include "net/multipart_poster.h"
#include "net/post_context.h"

namespace onlineupload {
namespace {

// The upload whose Run this thread is executing; only ever compared, never followed.
thread_local const UploadThread* runningHere = nullptr;

}  // namespace

UploadThread::UploadThread(UploadRequest* request, int32_t* resultTarget, UploadProgress* sink,
                           bool relayed)
    : request(request), resultTarget(resultTarget), sink(sink), relayed(relayed) {}

UploadThread::~UploadThread() {
  Abandon();
  if (handle.Started()) handle.Join();
}

int32_t UploadThread::Run() {
  runningHere = this;
  PostContext context(sink, abandonment);
  MultipartPoster poster;
  const int32_t status = poster.Post(context, *request, resultTarget);
  resultTarget[0] = status;
  storedStatus = status;
  {
    std::lock_guard<std::mutex> lock(responseMutex);
    // The poster's text holds no zero byte; it moves over, so the answer lives once.
    responseText = std::move(context.responseText);
  }
  // Nothing of this object is touched once the host has heard of the end: it may release the
  // uploader, or start the next upload, from inside its callback.
  if (!relayed) MarkCompletionDelivered();
  sink->OnUploadComplete(status);
  return status;
}

// On the upload thread (a host waiting inside its OnUploadComplete) there is nothing to wait for:
// the status is the one stored before the host was told.
int32_t UploadThread::Wait() {
  if (runningHere == this) return storedStatus;
  return WaitThread(kStatusFail);
}

bool UploadThread::Start() { return StartThread(); }

std::string UploadThread::ResponseText() const {
  std::lock_guard<std::mutex> lock(responseMutex);
  return responseText;
}

}  // namespace onlineupload
