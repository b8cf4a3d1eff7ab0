// recording_sink.cpp - an UploadProgress that records every notification for tests to inspect.
#include "support/recording_sink.h"

#include <chrono>

namespace onlineupload::testing {

void RecordingSink::Add(const std::string& event) {
  std::lock_guard<std::mutex> lock(mutex);
  events.push_back(event);
}

std::vector<std::string> RecordingSink::Events() const {
  std::lock_guard<std::mutex> lock(mutex);
  return events;
}

std::vector<ProgressReport> RecordingSink::Progress() const {
  std::lock_guard<std::mutex> lock(mutex);
  return progress;
}

std::vector<int32_t> RecordingSink::FileEndResults() const {
  std::lock_guard<std::mutex> lock(mutex);
  return fileEnds;
}

std::vector<int32_t> RecordingSink::CompletionResults() const {
  std::lock_guard<std::mutex> lock(mutex);
  return completions;
}

uint64_t RecordingSink::BytesSentReported() const {
  std::lock_guard<std::mutex> lock(mutex);
  return bytesSent;
}

bool RecordingSink::WaitForCompletion(uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex);
  return completed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return !completions.empty(); });
}

void RecordingSink::OnResolvingName(void*) { Add("resolving"); }
void RecordingSink::OnNameResolved(void*) { Add("resolved"); }
void RecordingSink::OnConnectingToServer(void*) { Add("connecting"); }
void RecordingSink::OnConnectedToServer(void*) { Add("connected"); }
void RecordingSink::OnSendingRequest() { Add("sending"); }
void RecordingSink::OnRequestSent(uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex);
  events.push_back("sent");
  bytesSent += count;
}
void RecordingSink::OnReceivingResponse() { Add("receiving"); }
void RecordingSink::OnResponseReceived(uint32_t) { Add("received"); }
void RecordingSink::OnClosingConnection() { Add("closing"); }
void RecordingSink::OnConnectionClosed() { Add("closed"); }
void RecordingSink::OnFileBegin(const OU_WCHAR*) { Add("file-begin"); }

void RecordingSink::OnFileProgress(const OU_WCHAR* filePath, uint32_t fileBytesSent,
                                   uint32_t fileSize, uint32_t fileTicksLeft,
                                   uint32_t totalBytesSent, uint32_t totalBytes,
                                   uint32_t totalTicksLeft, uint32_t bytesPerTick) {
  std::lock_guard<std::mutex> lock(mutex);
  events.push_back("progress");
  progress.push_back(ProgressReport{std::u16string(reinterpret_cast<const char16_t*>(filePath)),
                                    fileBytesSent, fileSize, fileTicksLeft, totalBytesSent,
                                    totalBytes, totalTicksLeft, bytesPerTick});
}

void RecordingSink::OnFileEnd(const OU_WCHAR*, OU_STATUS result) {
  std::lock_guard<std::mutex> lock(mutex);
  events.push_back("file-end");
  fileEnds.push_back(result);
}

bool RecordingSink::IsCancelled() {
  Add("cancelled?");
  int asked = ++cancelQuestions;
  int at = cancelAt.load();
  return at > 0 && asked >= at;
}

void RecordingSink::OnUploadComplete(OU_STATUS result) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back("complete");
    completions.push_back(result);
  }
  completed.notify_all();
}

}  // namespace onlineupload::testing
