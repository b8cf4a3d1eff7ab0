// post_context.h - what one multipart post reports to and collects for its caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "onlineupload/onlineupload.h"

namespace onlineupload {

class UploadRequest;

struct PostContext {
  explicit PostContext(UploadProgress* sink, const std::atomic<bool>* abandoned = nullptr)
      : sink(sink), abandoned(abandoned) {}

  // The poster's cancellation question: the owner gave the upload up, or the host cancelled.
  bool IsCancelled() const {
    return (abandoned != nullptr && abandoned->load()) || sink->IsCancelled();
  }

  UploadProgress* sink;
  const std::atomic<bool>* abandoned;  // set when the uploader is released mid-upload
  UploadRequest* request = nullptr;
  int32_t* outcome = nullptr;  // uploadResult, uploadHttpStatus
  std::string responseText;
};

}  // namespace onlineupload
