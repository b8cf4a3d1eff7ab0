// uploader_base.cpp - the state and operations every uploader shares, and the fixed answers of the
// operations a service does not offer.
#include "core/uploader_base.h"

#include <algorithm>
#include <cstring>

#include "core/guard.h"
#include "base/status.h"

namespace onlineupload {

UploaderBase::UploaderBase(UploadProgress* sink) : sink(sink) {}

UploaderBase::~UploaderBase() { EndUpload(); }

// The threads are joined before their objects go, so a completion that is still reading
// uploadThread never sees it change.
void UploaderBase::EndUpload() {
  if (uploadThread) {
    uploadThread->Abandon();
    uploadThread->Wait();
  }
  if (finishingThread) finishingThread->Wait();
  uploadThread.reset();
  finishingThread.reset();
}

bool UploaderBase::UploadAbandoned() const { return uploadThread && uploadThread->Abandoned(); }

std::shared_ptr<platform::HttpCancellation> UploaderBase::UploadAbandonment() const {
  return uploadThread ? uploadThread->Abandonment() : nullptr;
}

void UploaderBase::ReportUploadComplete(OU_STATUS result) {
  UploadProgress* host = sink;
  const OU_STATUS reported = UploadAbandoned() ? kStatusCancelled : result;
  if (uploadThread) uploadThread->MarkCompletionDelivered();
  host->OnUploadComplete(reported);
}

int32_t UploaderBase::GetUploadHttpStatus() { return outcome[1]; }

void UploaderBase::GetResponse(char* buffer, uint32_t* size) {
  Guarded([&] {
    if (size == nullptr || !uploadThread) return;
    CopyResponse(uploadThread->ResponseText(), buffer, size);
  });
}

void UploaderBase::CopyResponse(const std::string& text, char* buffer, uint32_t* size) {
  if (size == nullptr) return;
  if (buffer == nullptr || *size == 0) {
    *size = static_cast<uint32_t>(text.size() + 1);
    return;
  }
  const uint32_t n = *size;
  const size_t copied = std::min<size_t>(text.size(), n - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = 0;
  buffer[n - 1] = 0;
}

OU_STATUS UploaderBase::WaitForUpload() {
  return Guarded<OU_STATUS>(kStatusFail, [&]() -> OU_STATUS {
    return uploadThread ? uploadThread->Wait() : kStatusOk;
  });
}

OU_FLAG UploaderBase::GetUserName(OU_WCHAR*) { return kFlagFalse; }
OU_FLAG UploaderBase::GetDisplayName(OU_WCHAR*) { return kFlagFalse; }
OU_FLAG UploaderBase::CreatePlaylist(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR**) {
  return kFlagFalse;
}
OU_FLAG UploaderBase::AddToPlaylist(const OU_WCHAR*, const OU_WCHAR*) { return kFlagFalse; }
void UploaderBase::SetReservedOption(int32_t) {}
int32_t UploaderBase::GetTokenLifetime(const OU_WCHAR*) { return -1; }

bool UploaderBase::UploadRunning() const { return uploadThread && uploadThread->Busy(); }

void UploaderBase::ClearRequest() {
  request.ClearHeaderLines();
  request.ClearFormFields();
  request.ClearFileParts();
}

// The previous thread has told the host of its end but may still be returning from the host's
// callback (which may be this very call): it is set aside, not waited for.
bool UploaderBase::StartUploadThread(UploadProgress* progressSink, UploadJob job) {
  if (uploadThread) {
    if (finishingThread) finishingThread->Wait();
    finishingThread = std::move(uploadThread);
  }
  uploadThread = std::make_unique<UploadThread>(&request, outcome, progressSink,
                                                progressSink != sink, std::move(job));
  return uploadThread->Start();
}

std::string UploaderBase::UploadResponseText() const {
  return uploadThread ? uploadThread->ResponseText() : std::string();
}

}  // namespace onlineupload
