// background_upload_progress_test.cpp - the relay passes every notification on unchanged and keeps
// the completion for its uploader.
#include <gtest/gtest.h>

#include "core/background_upload_progress.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

// Drives a relay that wraps a recording host sink, calling the notifications by hand and comparing
// what the host recorded with what was sent. Relay overrides OnUploadComplete to keep the result
// in a field, so completion ends there while the inherited members hand the rest to the host given
// to the constructor. The second test covers the call whose answer travels back, the cancellation
// question.
class Relay : public BackgroundUploadProgress {
 public:
  using BackgroundUploadProgress::BackgroundUploadProgress;
  void OnUploadComplete(OU_STATUS result) override { intercepted = result; }
  OU_STATUS intercepted = 0;
};

TEST(BackgroundUploadProgressTest, ForwardsAllButCompletion) {
  testing::RecordingSink host;
  Relay relay(&host);
  char info[] = "host";
  relay.OnResolvingName(info);
  relay.OnNameResolved(info);
  relay.OnConnectingToServer(info);
  relay.OnConnectedToServer(info);
  relay.OnSendingRequest();
  relay.OnRequestSent(12);
  relay.OnReceivingResponse();
  relay.OnResponseReceived(3);
  relay.OnClosingConnection();
  relay.OnConnectionClosed();
  relay.OnFileBegin(u"/v.mp4");
  // Seven distinct values in parameter order, so a swapped or dropped argument shows in the loop
  // below, where values[i] must be i + 1.
  relay.OnFileProgress(u"/v.mp4", 1, 2, 3, 4, 5, 6, 7);
  relay.OnFileEnd(u"/v.mp4", 0);
  relay.OnUploadComplete(E_UPLOAD_CANCELLED);

  EXPECT_EQ(host.Events(), (std::vector<std::string>{
                               "resolving", "resolved", "connecting", "connected", "sending",
                               "sent", "receiving", "received", "closing", "closed", "file-begin",
                               "progress", "file-end"}));
  EXPECT_EQ(host.BytesSentReported(), 12u);
  const testing::ProgressReport report = host.Progress().at(0);
  const uint32_t values[] = {report.fileBytesSent, report.fileSize,  report.fileTicksLeft,
                             report.totalBytesSent, report.totalBytes, report.totalTicksLeft,
                             report.bytesPerTick};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(values[i], i + 1);
  EXPECT_EQ(report.filePath, u"/v.mp4");
  EXPECT_EQ(relay.intercepted, E_UPLOAD_CANCELLED);
  EXPECT_TRUE(host.CompletionResults().empty());
}

TEST(BackgroundUploadProgressTest, ReturnsExactlyTheHostsCancellationAnswer) {
  testing::RecordingSink host;
  Relay relay(&host);
  // The host says yes at question 2, so the answers are false, then true; a count of 2 shows that
  // each call asks the host once and nothing is cached.
  host.CancelAtQuestion(2);
  EXPECT_FALSE(relay.IsCancelled());
  EXPECT_TRUE(relay.IsCancelled());
  EXPECT_EQ(host.CancelQuestions(), 2);
}

}  // namespace
}  // namespace onlineupload
