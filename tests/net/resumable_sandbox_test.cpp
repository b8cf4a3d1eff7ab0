// resumable_sandbox_test.cpp - a resumable upload through the whole sandbox: a service's session
// endpoint over the sandbox's own listeners, the sessions it shares, and a cut that is resumed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/status.h"
#include "net/resumable_transfer.h"
#include "platform/codepage.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/session_endpoints.h"

namespace onlineupload {
namespace {

using testing::SessionEndpoints;

// A service whose only endpoints are upload sessions, answered from the sandbox's session store.
class SessionsService : public sandbox::EmulatedService {
 public:
  explicit SessionsService(sandbox::UploadSessionStore& sessions) : endpoints(sessions) {}
  std::string Name() const override { return "sessions"; }
  std::vector<std::string> Hosts() const override { return {SessionEndpoints::kHost}; }
  std::optional<sandbox::Response> Handle(const sandbox::Request& request,
                                          sandbox::ServiceContext&) override {
    return endpoints.Handle(request);
  }
  SessionEndpoints endpoints;
};

TEST(ResumableSandboxTest, ACutUploadResumesThroughTheSandbox) {
  SessionsService* service = nullptr;
  testing::SandboxSession session({}, [&service](sandbox::Sandbox& sandbox) {
    auto added = std::make_unique<SessionsService>(sandbox.Sessions());
    service = added.get();
    sandbox.AddService(std::move(added));
  });
  ASSERT_TRUE(session.Started());
  const std::string content = testing::RandomContent(testing::kBeyondMemoryUploadSize, 5);
  testing::TemporaryDirectory files;

  UploadSession upload;
  upload.dialect = SessionDialect::kTus;
  upload.url = service->endpoints.NewSession(SessionDialect::kTus, content.size());
  upload.filePath = platform::ConvertUtf8ToWide(files.WriteFile("clip.mp4", content));
  sandbox::Fault cut;
  cut.kind = sandbox::Fault::Kind::kCutAfterBytes;
  cut.bytes = content.size() / 2;
  session.Sandbox().InjectFault(SessionEndpoints::kHost, "/tus/", cut);

  RetryPolicy policy;
  policy.firstWaitMs = 1;
  testing::RecordingSink sink;
  PostContext context(&sink);
  int32_t outcome[2] = {0, -1};
  ASSERT_EQ(ResumableTransfer(policy).Send(context, upload, outcome), kStatusOk);
  EXPECT_EQ(outcome[1], 204);
  const auto state = session.Sandbox().Sessions().Find(SessionEndpoints::IdOf(upload.url));
  ASSERT_TRUE(state);
  EXPECT_EQ(testing::FileContent(state->filePath), content);
  EXPECT_EQ(service->endpoints.Completions(), 1);
  EXPECT_EQ(session.Sandbox().RequestsTo(SessionEndpoints::kHost).size(), 3u);
}

}  // namespace
}  // namespace onlineupload
