// upload_thread.cpp - one background upload: posts the request, stores the outcome, reports the end.
#include "core/upload_thread.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include "base/status.h"
#include "net/multipart_poster.h"
#include "net/post_context.h"

namespace onlineupload {
namespace {

// Every upload thread object has a number of its own (an address could be reused by the next
// one); this is the number of the upload whose Run this thread executes, 0 for none.
std::atomic<uint64_t> lastSerial{0};
thread_local uint64_t runningHere = 0;

}  // namespace

UploadThread::UploadThread(UploadRequest* request, int32_t* resultTarget, UploadProgress* sink,
                           bool relayed, UploadJob job)
    : request(request),
      resultTarget(resultTarget),
      sink(sink),
      relayed(relayed),
      job(std::move(job)),
      serial(lastSerial.fetch_add(1) + 1) {}

UploadThread::~UploadThread() {
  Abandon();
  if (handle.Started()) handle.Join();
}

int32_t UploadThread::Run() {
  runningHere = serial;
  PostContext context(sink, abandonment);
  const int32_t status =
      job ? job(context, resultTarget) : MultipartPoster().Post(context, *request, resultTarget);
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
  if (runningHere == serial) return storedStatus;
  return WaitThread(kStatusFail);
}

bool UploadThread::Start() { return StartThread(); }

std::string UploadThread::ResponseText() const {
  std::lock_guard<std::mutex> lock(responseMutex);
  return responseText;
}

}  // namespace onlineupload
