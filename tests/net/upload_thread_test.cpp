// upload_thread_test.cpp - an upload on its own thread: outcome, completion, waiting and giving up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "base/status.h"
#include "core/upload_thread.h"
#include "platform/codepage.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

using testing::LocalServers;
using testing::RecordingSink;
using testing::TemporaryDirectory;

class UploadThreadTest : public ::testing::Test {
 protected:
  UploadThreadTest() : servers({"upload.test"}) {
    servers.SetHandler([](const sandbox::Request&) {
      sandbox::Response response;
      response.status = 201;
      response.body = "{\"id\":\"7\"}";
      return response;
    });
    EXPECT_TRUE(request.SetAddress(u"http://upload.test/videos"));
  }

  void AddFile(size_t size) {
    request.AddFilePart(u"file", platform::ConvertUtf8ToWide(files.WriteFile("v.mp4", std::string(size, 'v'))),
                        u"application/octet-stream");
  }

  TemporaryDirectory files;
  LocalServers servers;
  UploadRequest request;
  RecordingSink sink;
  int32_t outcome[2] = {0, -1};
};

TEST_F(UploadThreadTest, StoresTheOutcomeBeforeReportingCompletion) {
  AddFile(1000);
  UploadThread thread(&request, outcome, &sink);
  ASSERT_TRUE(thread.Start());
  EXPECT_EQ(thread.Wait(), kStatusOk);
  EXPECT_EQ(outcome[0], kStatusOk);
  EXPECT_EQ(outcome[1], 201);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kStatusOk});
  EXPECT_EQ(sink.Events().back(), "complete");
  // Waiting again on the finished thread gives the same code and keeps the answer.
  EXPECT_EQ(thread.Wait(), kStatusOk);
  EXPECT_EQ(thread.ResponseText(), "{\"id\":\"7\"}");
}

TEST_F(UploadThreadTest, ACancellingSinkGetsTheCancellationAsCompletion) {
  AddFile(1000);
  sink.CancelAtQuestion(1);
  UploadThread thread(&request, outcome, &sink);
  ASSERT_TRUE(thread.Start());
  EXPECT_EQ(thread.Wait(), kStatusCancelled);
  EXPECT_EQ(outcome[0], kStatusCancelled);
  EXPECT_EQ(outcome[1], -1);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kStatusCancelled});
  EXPECT_TRUE(thread.ResponseText().empty());
}

TEST_F(UploadThreadTest, WaitingOnAThreadThatNeverStartedFails) {
  UploadThread thread(&request, outcome, &sink);
  EXPECT_EQ(thread.Wait(), kStatusFail);
  EXPECT_TRUE(sink.CompletionResults().empty());
}

TEST_F(UploadThreadTest, DestroyingARunningUploadGivesItUpAndJoins) {
  AddFile(256u << 20);
  auto thread = std::make_unique<UploadThread>(&request, outcome, &sink);
  ASSERT_TRUE(thread->Start());
  while (sink.Progress().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  thread.reset();
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kStatusCancelled});
  EXPECT_EQ(outcome[0], kStatusCancelled);
}

// The peer takes the whole body and never answers: only giving the upload up ends the wait, at
// once rather than after the stall time-out of a minute.
TEST_F(UploadThreadTest, AbandoningAnUploadWhoseAnswerNeverComesEndsItAtOnce) {
  // Shared with the server's thread, which may still wait when the test body has returned.
  auto answer = std::make_shared<std::atomic<bool>>(false);
  servers.SetHandler([answer](const sandbox::Request&) {
    while (!answer->load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sandbox::Response response;
    response.status = 201;
    return response;
  });
  struct AnswerAtTheEnd {
    std::shared_ptr<std::atomic<bool>> answer;
    ~AnswerAtTheEnd() { answer->store(true); }
  } answerAtTheEnd{answer};
  AddFile(1000);
  UploadThread thread(&request, outcome, &sink);
  ASSERT_TRUE(thread.Start());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the body is out by now
  ASSERT_TRUE(sink.CompletionResults().empty());

  const auto start = std::chrono::steady_clock::now();
  thread.Abandon();
  EXPECT_EQ(thread.Wait(), kStatusCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kStatusCancelled});
  EXPECT_EQ(outcome[0], kStatusCancelled);
}

}  // namespace
}  // namespace onlineupload
