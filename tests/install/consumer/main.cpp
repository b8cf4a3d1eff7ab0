// main.cpp - creates and releases each uploader through the installed library.
#include <onlineupload/onlineupload.h>

#include <cstdio>

namespace {

class SilentSink : public UploadProgress {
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

}  // namespace

int main() {
  SilentSink sink;
  IOnlineUploader* uploader = CreateDailyMoUploader(&sink);
  if (uploader == nullptr) return 1;
  double maxBytes = 0, maxSeconds = 0;
  int ok = uploader->GetUploadLimits(&maxBytes, &maxSeconds);
  ReleaseDailyMoUploader(uploader);
  std::printf("limits %d %.0f %.0f\n", ok, maxBytes, maxSeconds);
  return ok == 1 && maxBytes == 2147483648.0 ? 0 : 1;
}
