// post_context.h - what one multipart post reports to and collects for its caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "onlineupload/onlineupload.h"
#include "platform/http.h"

namespace onlineupload {

class UploadRequest;

struct PostContext {
  explicit PostContext(UploadProgress* sink,
                       std::shared_ptr<platform::HttpCancellation> abandonment = nullptr)
      : sink(sink), abandonment(std::move(abandonment)) {}

  // The owner gave the upload up (the uploader is being released).
  bool Abandoned() const { return abandonment && abandonment->Cancelled(); }
  // The poster's cancellation question: the owner gave the upload up, or the host cancelled.
  bool IsCancelled() const { return Abandoned() || sink->IsCancelled(); }

  UploadProgress* sink;
  // Cancelled when the uploader is released mid-upload; it also ends a transfer that waits.
  std::shared_ptr<platform::HttpCancellation> abandonment;
  UploadRequest* request = nullptr;
  int32_t* outcome = nullptr;  // uploadResult, uploadHttpStatus
  std::string responseText;
};

}  // namespace onlineupload
