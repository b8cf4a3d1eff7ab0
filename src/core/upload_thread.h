// upload_thread.h - one background upload: posts the request, stores the outcome, reports the end.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/thread.h"
#include "net/upload_request.h"
#include "onlineupload/onlineupload.h"

namespace onlineupload {

class UploadThread : public Thread {
 public:
  // resultTarget points to the pair uploadResult, uploadHttpStatus.
  UploadThread(UploadRequest* request, int32_t* resultTarget, UploadProgress* sink);
  ~UploadThread() override;  // gives a running upload up and joins it

  int32_t Run() override;
  // Waits for the upload and returns its status; E_FAIL when the thread never started.
  virtual int32_t Wait();
  virtual bool Start();

  bool Running() const { return handle.Running(); }
  // Makes the poster see a cancellation at its next check.
  void Abandon() { abandoned.store(true); }
  std::string ResponseText() const;

 private:
  UploadRequest* request;
  int32_t* resultTarget;
  UploadProgress* sink;
  mutable std::mutex responseMutex;
  std::string responseText;
  std::atomic<bool> abandoned{false};
};

}  // namespace onlineupload
