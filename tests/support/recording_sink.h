// recording_sink.h - an UploadProgress that records every notification for tests to inspect.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "onlineupload/onlineupload.h"

namespace onlineupload::testing {

struct ProgressReport {
  std::u16string filePath;
  uint32_t fileBytesSent, fileSize, fileTicksLeft, totalBytesSent, totalBytes, totalTicksLeft,
      bytesPerTick;
};

class RecordingSink : public UploadProgress {
 public:
  // Event names in arrival order: "resolving", "resolved", "connecting", "connected",
  // "sending", "sent", "receiving", "received", "closing", "closed", "file-begin",
  // "progress", "file-end", "cancelled?", "complete".
  std::vector<std::string> Events() const;
  std::vector<ProgressReport> Progress() const;
  std::vector<int32_t> FileEndResults() const;
  std::vector<int32_t> CompletionResults() const;
  uint64_t BytesSentReported() const;  // the sum of OnRequestSent counts
  int CancelQuestions() const { return cancelQuestions.load(); }

  // IsCancelled answers true from the n-th question on (1 = the first); 0 = never.
  void CancelAtQuestion(int n) { cancelAt.store(n); }
  // Blocks until OnUploadComplete has arrived, up to timeoutMs.
  bool WaitForCompletion(uint32_t timeoutMs) const;

  void OnResolvingName(void* info) override;
  void OnNameResolved(void* info) override;
  void OnConnectingToServer(void* info) override;
  void OnConnectedToServer(void* info) override;
  void OnSendingRequest() override;
  void OnRequestSent(uint32_t bytesSent) override;
  void OnReceivingResponse() override;
  void OnResponseReceived(uint32_t bytesReceived) override;
  void OnClosingConnection() override;
  void OnConnectionClosed() override;
  void OnFileBegin(const OU_WCHAR* filePath) override;
  void OnFileProgress(const OU_WCHAR* filePath, uint32_t fileBytesSent, uint32_t fileSize,
                      uint32_t fileTicksLeft, uint32_t totalBytesSent, uint32_t totalBytes,
                      uint32_t totalTicksLeft, uint32_t bytesPerTick) override;
  void OnFileEnd(const OU_WCHAR* filePath, OU_STATUS result) override;
  bool IsCancelled() override;
  void ReservedNotification1(void*) override {}
  void ReservedNotification2(void*) override {}
  void OnUploadComplete(OU_STATUS result) override;

 private:
  void Add(const std::string& event);

  mutable std::mutex mutex;
  mutable std::condition_variable completed;
  std::vector<std::string> events;
  std::vector<ProgressReport> progress;
  std::vector<int32_t> fileEnds;
  std::vector<int32_t> completions;
  uint64_t bytesSent = 0;
  std::atomic<int> cancelAt{0};
  std::atomic<int> cancelQuestions{0};
};

}  // namespace onlineupload::testing
