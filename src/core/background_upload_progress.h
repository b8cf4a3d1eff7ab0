// background_upload_progress.h - relays an upload's notifications to the host's sink, keeping the
// completion for the uploader, which finishes the publication before passing it on.
#pragma once

#include "onlineupload/onlineupload.h"

namespace onlineupload {

// Passes an upload's notifications straight to the host's sink, on the thread that raises them,
// and leaves only the completion to a derived class. An upload thread started with such a relay
// does not mark the completion as delivered itself; the derived OnUploadComplete has to see to
// that, which ReportUploadComplete does just before it calls the host. Until then a running upload
// counts as busy and no other may start.
class BackgroundUploadProgress : public UploadProgress {
 public:
  // Stores the pointer without a check and does not own it: it must be non-null and outlive the
  // relay's last notification, as each forwarded call goes through it.
  explicit BackgroundUploadProgress(UploadProgress* hostSink) : hostSink(hostSink) {}
  virtual ~BackgroundUploadProgress() = default;

  void OnResolvingName(void* info) override { hostSink->OnResolvingName(info); }
  void OnNameResolved(void* info) override { hostSink->OnNameResolved(info); }
  void OnConnectingToServer(void* info) override { hostSink->OnConnectingToServer(info); }
  void OnConnectedToServer(void* info) override { hostSink->OnConnectedToServer(info); }
  void OnSendingRequest() override { hostSink->OnSendingRequest(); }
  void OnRequestSent(uint32_t bytesSent) override { hostSink->OnRequestSent(bytesSent); }
  void OnReceivingResponse() override { hostSink->OnReceivingResponse(); }
  void OnResponseReceived(uint32_t bytes) override { hostSink->OnResponseReceived(bytes); }
  void OnClosingConnection() override { hostSink->OnClosingConnection(); }
  void OnConnectionClosed() override { hostSink->OnConnectionClosed(); }
  void OnFileBegin(const OU_WCHAR* filePath) override { hostSink->OnFileBegin(filePath); }
  void OnFileProgress(const OU_WCHAR* filePath, uint32_t fileBytesSent, uint32_t fileSize,
                      uint32_t fileTicksLeft, uint32_t totalBytesSent, uint32_t totalBytes,
                      uint32_t totalTicksLeft, uint32_t bytesPerTick) override {
    hostSink->OnFileProgress(filePath, fileBytesSent, fileSize, fileTicksLeft, totalBytesSent,
                             totalBytes, totalTicksLeft, bytesPerTick);
  }
  void OnFileEnd(const OU_WCHAR* filePath, OU_STATUS result) override {
    hostSink->OnFileEnd(filePath, result);
  }
  // The host's answer goes back unchanged, so the caller sees a wish to cancel as if it had asked
  // the host directly.
  bool IsCancelled() override { return hostSink->IsCancelled(); }
  void ReservedNotification1(void* reserved) override { hostSink->ReservedNotification1(reserved); }
  void ReservedNotification2(void* reserved) override { hostSink->ReservedNotification2(reserved); }
  // Each uploader finishes its publication here and then calls the host's OnUploadComplete.
  void OnUploadComplete(OU_STATUS result) override = 0;

 protected:
  UploadProgress* hostSink;
};

}  // namespace onlineupload
