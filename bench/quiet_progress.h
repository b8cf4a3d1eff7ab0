// quiet_progress.h - an UploadProgress that takes no notice of anything and never cancels: the
// base of the benchmark clients' sinks, which override what they measure.
#pragma once

#include "onlineupload/onlineupload.h"

class QuietProgress : public UploadProgress {
 public:
  void OnResolvingName(void*) override {}
  void OnNameResolved(void*) override {}
  void OnConnectingToServer(void*) override {}
  void OnConnectedToServer(void*) override {}
  void OnSendingRequest() override {}
  void OnRequestSent(uint32_t) override {}
  void OnReceivingResponse() override {}
  void OnResponseReceived(uint32_t) override {}
  void OnClosingConnection() override {}
  void OnConnectionClosed() override {}
  void OnFileBegin(const OU_WCHAR*) override {}
  void OnFileProgress(const OU_WCHAR*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                      uint32_t) override {}
  void OnFileEnd(const OU_WCHAR*, OU_STATUS) override {}
  bool IsCancelled() override { return false; }
  void ReservedNotification1(void*) override {}
  void ReservedNotification2(void*) override {}
  void OnUploadComplete(OU_STATUS) override {}
};
