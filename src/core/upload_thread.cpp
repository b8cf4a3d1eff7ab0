// upload_thread.cpp - one background upload: posts the request, stores the outcome, reports the end.
#include "core/upload_thread.h"

#include <utility>

#include "base/status.h"
#include "net/multipart_poster.h"
#include "net/post_context.h"

namespace onlineupload {

UploadThread::UploadThread(UploadRequest* request, int32_t* resultTarget, UploadProgress* sink,
                           bool relayed, UploadJob job)
    : request(request), resultTarget(resultTarget), sink(sink), relayed(relayed),
      job(std::move(job)) {}

UploadThread::~UploadThread() {
  Abandon();
  if (handle.Started()) handle.Join();
}

int32_t UploadThread::Run() {
  PostContext context(sink, abandonment);
  const int32_t status =
      job ? job(context, resultTarget) : MultipartPoster().Post(context, *request, resultTarget);
  resultTarget[0] = status;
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

int32_t UploadThread::Wait() { return WaitThread(kStatusFail); }

bool UploadThread::Start() { return StartThread(); }

std::string UploadThread::ResponseText() const {
  std::lock_guard<std::mutex> lock(responseMutex);
  return responseText;
}

}  // namespace onlineupload
