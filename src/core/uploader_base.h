// uploader_base.h - the state and operations every uploader shares, and the fixed answers of the
// operations a service does not offer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/upload_thread.h"
#include "net/upload_request.h"
#include "onlineupload/onlineupload.h"
#include "platform/http.h"

namespace onlineupload {

class UploaderBase : public IOnlineUploader {
 public:
  explicit UploaderBase(UploadProgress* sink);
  virtual ~UploaderBase();  // gives a running upload up (EndUpload)
  UploaderBase(const UploaderBase&) = delete;
  UploaderBase& operator=(const UploaderBase&) = delete;

  int32_t GetUploadHttpStatus() override;
  void GetResponse(char* buffer, uint32_t* size) override;
  OU_STATUS WaitForUpload() override;

  OU_FLAG GetUserName(OU_WCHAR* buffer) override;
  OU_FLAG GetDisplayName(OU_WCHAR* buffer) override;
  OU_FLAG CreatePlaylist(const OU_WCHAR* title, const OU_WCHAR* description,
                         const OU_WCHAR** playlistId) override;
  OU_FLAG AddToPlaylist(const OU_WCHAR* videoId, const OU_WCHAR* playlistId) override;
  void SetReservedOption(int32_t value) override;
  int32_t GetTokenLifetime(const OU_WCHAR* accessToken) override;

  // The size protocol of GetResponse over any text: a null buffer or a zero size asks for the
  // length plus terminator; otherwise at most size - 1 bytes and a terminator are written.
  static void CopyResponse(const std::string& text, char* buffer, uint32_t* size);

 protected:
  // An upload runs whose end the host has not heard of yet.
  bool UploadRunning() const;
  // Gives a running upload up and waits for its thread: the transfer or the completion's
  // service call in progress ends within 100 ms, the remaining calls are skipped, and the host
  // hears of the cancellation once. Every uploader calls it first in its destructor, before
  // the fields its completion reads go. From inside the host's OnUploadComplete it does not
  // wait: that thread finishes alone once the host's callback returns.
  void EndUpload();
  // For a completion relay, between its service calls: the uploader is being released.
  bool UploadAbandoned() const;
  // What a completion relay's service calls carry, so that a release ends them at once.
  std::shared_ptr<platform::HttpCancellation> UploadAbandonment() const;
  // A completion relay's last step: the host hears of the end (as the cancellation when the
  // uploader is being released). Nothing of the uploader is touched after the host's callback.
  void ReportUploadComplete(OU_STATUS result);
  // Empties the request's header lines, form fields and file parts, in that order.
  void ClearRequest();
  // Replaces the thread object by a new one over request reporting to progressSink and starts
  // it; false when no thread could be started. job: what it sends instead of request's post
  // (e.g. a resumable transfer).
  bool StartUploadThread(UploadProgress* progressSink, UploadJob job = nullptr);
  std::string UploadResponseText() const;

  std::unique_ptr<UploadThread> uploadThread;
  // The previous upload's thread after it told the host of its end, while it may still be
  // returning from the host's callback; joined when the next one retires or at the end.
  std::unique_ptr<UploadThread> finishingThread;
  UploadProgress* sink;
  UploadRequest request;
  int32_t outcome[2] = {0, -1};  // uploadResult, uploadHttpStatus
  std::string clientId;
  std::string clientSecret;
};

}  // namespace onlineupload
