// answer_limit_test.cpp - answers past the limit: an upload fails with the invalid-server-response
// status and keeps no text, a service call's answer has no value, and a peer that streams without
// end holds neither the upload thread nor the caller.
#include "net/answer_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/status.h"
#include "core/upload_thread.h"
#include "net/multipart_poster.h"
#include "net/service_call.h"
#include "platform/codepage.h"
#include "support/endless_answer_server.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

using testing::EndlessAnswerServer;
using testing::LocalServers;
using testing::RecordingSink;
using testing::TemporaryDirectory;

constexpr int32_t kInvalidResponseStatus = static_cast<int32_t>(0x80072F78u);  // 12152
constexpr char kHost[] = "upload.test";

void AnswerWith(LocalServers& servers, size_t length) {
  servers.SetHandler([length](const sandbox::Request&) {
    sandbox::Response response;
    response.body.assign(length, 'a');
    return response;
  });
}

class AnswerLimitTest : public ::testing::Test {
 protected:
  AnswerLimitTest() {
    EXPECT_TRUE(request.SetAddress(u"http://upload.test/videos"));
    request.AddFormField("title", "t");
    request.AddFilePart(u"file", platform::ConvertUtf8ToWide(files.WriteFile("v.mp4", "video")),
                        u"application/octet-stream");
  }

  TemporaryDirectory files;
  UploadRequest request;
  RecordingSink sink;
  int32_t outcome[2] = {0, -1};
};

TEST_F(AnswerLimitTest, AnUploadAnswerUpToTheLimitIsKeptAndOneByteMoreFailsTheUpload) {
  struct Case {
    size_t length;
    int32_t status;
    size_t kept;
  };
  const Case cases[] = {{kAnswerLimit, kStatusOk, kAnswerLimit},
                        {kAnswerLimit + 1, kInvalidResponseStatus, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    LocalServers servers({kHost});
    AnswerWith(servers, c.length);
    PostContext context(&sink);
    EXPECT_EQ(MultipartPoster().Post(context, request, outcome), c.status);
    EXPECT_EQ(context.responseText.size(), c.kept);
    EXPECT_EQ(outcome[1], 200) << "the status line itself was valid";
  }
}

TEST_F(AnswerLimitTest, AnEndlessUploadAnswerEndsTheUploadPromptlyWithTheFailure) {
  EndlessAnswerServer server(kHost);
  const auto start = std::chrono::steady_clock::now();
  {
    UploadThread thread(&request, outcome, &sink);
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.Wait(), kInvalidResponseStatus);
    EXPECT_EQ(outcome[0], kInvalidResponseStatus);
    EXPECT_EQ(thread.ResponseText(), "");
    EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kInvalidResponseStatus});
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // Reading stopped at the limit, give or take what the connection buffers.
  EXPECT_LT(server.BytesSent(), uint64_t{kAnswerLimit} + (8u << 20));
}

TEST(ServiceCallAnswerLimitTest, AnAnswerPastTheLimitHasNoValue) {
  struct Case {
    size_t length;
    bool sent;
    size_t kept;
  };
  const Case cases[] = {{kAnswerLimit, true, kAnswerLimit}, {kAnswerLimit + 1, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    LocalServers servers({"api.test"});
    AnswerWith(servers, c.length);
    ServiceCall call;
    call.host = "api.test";
    call.path = "/me";
    const ServiceAnswer answer = PerformServiceCall(call);
    EXPECT_EQ(answer.sent, c.sent);
    EXPECT_EQ(answer.body.size(), c.kept);
  }
}

TEST(ServiceCallAnswerLimitTest, AnEndlessAnswerEndsTheCallPromptlyWithoutValue) {
  EndlessAnswerServer server("api.test");
  ServiceCall call;
  call.host = "api.test";
  call.port = 80;
  call.path = "/me";
  const auto start = std::chrono::steady_clock::now();
  const ServiceAnswer answer = PerformServiceCall(call);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(answer.sent);
  EXPECT_EQ(answer.body, "");
}

}  // namespace
}  // namespace onlineupload
