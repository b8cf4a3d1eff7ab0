// resumable_transfer_test.cpp - a file sent to an upload session of each dialect: in one request,
// resumed after a cut, through passing failures, refused, cancelled, released, resynchronised.
#include "net/resumable_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"
#include "core/upload_thread.h"
#include "platform/codepage.h"
#include "support/local_servers.h"
#include "support/random_content.h"
#include "support/recording_sink.h"
#include "support/session_endpoints.h"

namespace onlineupload {
namespace {

using Clock = std::chrono::steady_clock;
using testing::RecordingSink;
using testing::SessionEndpoints;

constexpr uint32_t kFileSize = 4u << 20;

const char* DialectName(SessionDialect dialect) {
  switch (dialect) {
    case SessionDialect::kGoogle:
      return "Google";
    case SessionDialect::kTus:
      return "Tus";
    case SessionDialect::kGraph:
      return "Graph";
  }
  return "?";
}

sandbox::Fault StatusFault(
    int status, std::string body = "{\"error\":{\"message\":\"refused\",\"code\":100}}") {
  sandbox::Fault fault;
  fault.kind = sandbox::Fault::Kind::kStatus;
  fault.status = status;
  fault.body = std::move(body);
  return fault;
}

class ResumableTransferTest : public ::testing::TestWithParam<SessionDialect> {
 protected:
  ResumableTransferTest()
      : servers({SessionEndpoints::kHost}),
        store(files.Path() + "/sessions"),
        endpoints(store),
        content(testing::RandomContent(kFileSize, 21)) {
    servers.SetHandler([this](const sandbox::Request& request) {
      if (busyAnswers.fetch_sub(1) > 0) return BusyAnswer();
      if (!movedTo.empty() && movedAnswers.fetch_sub(1) > 0) return MovedAnswer(movedTo);
      return endpoints.Handle(request);
    });
    session.dialect = GetParam();
    session.url = endpoints.NewSession(GetParam(), kFileSize);
    session.filePath = platform::ConvertUtf8ToWide(files.WriteFile("clip.mp4", content));
    policy.firstWaitMs = 10;
    policy.jitter = [](uint32_t) { return 0u; };
  }

  // A transfer whose waits are only recorded, never slept.
  ResumableTransfer QuickTransfer() {
    ResumableTransfer transfer(policy);
    transfer.wait = [this](PostContext&, uint32_t waitMs) {
      waits.push_back(waitMs);
      return true;
    };
    return transfer;
  }

  int32_t SendQuickly() {
    PostContext context(&sink);
    const int32_t status = QuickTransfer().Send(context, session, outcome);
    answer = context.responseText;
    return status;
  }

  void InjectTransferFault(sandbox::Fault fault, unsigned count = 1) {
    servers.Tls().InjectFault(SessionEndpoints::PathOf(GetParam()), std::move(fault), count);
  }

  std::optional<std::string> Stored() {
    const auto state = endpoints.Store().Find(SessionEndpoints::IdOf(session.url));
    return state ? testing::FileContent(state->filePath) : std::nullopt;
  }
  size_t RequestCount() { return servers.Tls().Requests().size(); }

  void ExpectProgressWithinFile() const {
    for (const testing::ProgressReport& report : sink.Progress()) {
      EXPECT_LE(report.fileBytesSent, report.fileSize);
      EXPECT_LE(report.totalBytesSent, report.totalBytes);
      EXPECT_EQ(report.fileSize, kFileSize);
    }
  }
  bool ProgressStartedAt(uint32_t offset) const {
    const auto reports = sink.Progress();
    return std::any_of(reports.begin(), reports.end(), [offset](const auto& report) {
      return report.fileBytesSent == offset && report.totalBytesSent == offset;
    });
  }

  // 429 with the service's own wait.
  static sandbox::Response BusyAnswer() {
    sandbox::Response response;
    response.status = 429;
    response.headers.push_back({"Retry-After", "7"});
    return response;
  }

  // Google's 308 naming a new address for the session.
  static sandbox::Response MovedAnswer(const std::string& url) {
    sandbox::Response response;
    response.status = 308;
    response.headers.push_back({"Location", url});
    return response;
  }

  std::atomic<int> busyAnswers{0};  // answered before the session's own answers
  std::atomic<int> movedAnswers{0};
  std::string movedTo;
  testing::TemporaryDirectory files;
  testing::LocalServers servers;
  sandbox::UploadSessionStore store;
  SessionEndpoints endpoints;
  std::string content;
  UploadSession session;
  RetryPolicy policy;
  RecordingSink sink;
  int32_t outcome[2] = {0, -1};
  std::vector<uint32_t> waits;
  std::string answer;
};

TEST_P(ResumableTransferTest, CompletesInOneStreamingRequest) {
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(outcome[1], GetParam() == SessionDialect::kTus ? 204 : 200);
  EXPECT_EQ(RequestCount(), 1u);
  EXPECT_EQ(Stored(), content);
  EXPECT_EQ(endpoints.Completions(), 1);
  ASSERT_FALSE(sink.Progress().empty());
  EXPECT_EQ(sink.Progress().back().fileBytesSent, kFileSize);
  EXPECT_EQ(sink.FileEndResults(), std::vector<int32_t>{kStatusOk});
  if (GetParam() == SessionDialect::kGraph) {
    EXPECT_NE(answer.find("\"h\":\"2:"), std::string::npos);
  }
}

// The cut comes from the upload thread's point of view: one completion, the bar never past the
// file, and the resumed stream starting at what the session kept.
TEST_P(ResumableTransferTest, ResumesAfterACutAtThirtyPercent) {
  const uint32_t cut = kFileSize / 10 * 3;
  sandbox::Fault fault;
  fault.kind = sandbox::Fault::Kind::kCutAfterBytes;
  fault.bytes = cut;
  InjectTransferFault(fault);
  UploadThread thread(nullptr, outcome, &sink, false, [this](PostContext& context, int32_t* out) {
    return QuickTransfer().Send(context, session, out);
  });
  ASSERT_TRUE(thread.Start());
  EXPECT_EQ(thread.Wait(), kStatusOk);
  EXPECT_EQ(Stored(), content);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kStatusOk});
  EXPECT_EQ(endpoints.Completions(), 1);
  EXPECT_EQ(RequestCount(), 3u);  // the cut transfer, the offset query, the rest
  EXPECT_EQ(waits.size(), 1u);
  EXPECT_TRUE(ProgressStartedAt(cut));
  ExpectProgressWithinFile();
}

TEST_P(ResumableTransferTest, GoesOnAfterTwoServerErrorsWithGrowingWaits) {
  InjectTransferFault(StatusFault(503), 2);
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(Stored(), content);
  EXPECT_EQ(endpoints.Completions(), 1);
  EXPECT_EQ(waits, (std::vector<uint32_t>{10, 20}));
  EXPECT_EQ(RequestCount(), 4u);  // refused transfer, refused query, query, transfer
}

TEST_P(ResumableTransferTest, WaitsAsLongAsRetryAfterSays) {
  busyAnswers = 1;
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(waits, std::vector<uint32_t>{7000});
  EXPECT_EQ(Stored(), content);
}

// Each service's own "try later" among its 4xx answers.
TEST_P(ResumableTransferTest, TakesTheServicesPassingRefusalsForFailuresThatPass) {
  const std::vector<std::pair<int, std::string>> refusals = [&]() {
    switch (GetParam()) {
      case SessionDialect::kGoogle:
        return std::vector<std::pair<int, std::string>>{
            {403, R"({"error": {"errors": [{"reason": "rateLimitExceeded"}], "code": 403}})"},
            {403, R"({"error": {"errors": [{"reason": "userRateLimitExceeded"}], "code": 403}})"}};
      case SessionDialect::kGraph:
        return std::vector<std::pair<int, std::string>>{
            {400, R"({"error":{"message":"x","code":2}})"},
            {400, R"({"error":{"message":"x","code":17}})"},
            {400, R"({"error":{"message":"x","code":190,"is_transient":true}})"}};
      case SessionDialect::kTus:
        break;
    }
    return std::vector<std::pair<int, std::string>>{};
  }();
  for (const auto& [status, body] : refusals) InjectTransferFault(StatusFault(status, body));
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(waits.size(), refusals.size());
  EXPECT_EQ(Stored(), content);
}

TEST_P(ResumableTransferTest, EndsWithTheStatusOfARefusal) {
  InjectTransferFault(StatusFault(403));
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(outcome[1], 403);
  EXPECT_NE(answer.find("refused"), std::string::npos);
  EXPECT_EQ(RequestCount(), 1u);
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(endpoints.Completions(), 0);
}

TEST_P(ResumableTransferTest, GivesUpAfterTheLastTry) {
  policy.tries = 3;
  InjectTransferFault(StatusFault(500), 0);
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(outcome[1], 500);
  EXPECT_EQ(RequestCount(), 3u);
  EXPECT_EQ(waits.size(), 2u);
}

// The host reads the last call's status and text: when the last try got no answer, the call
// before the transfer (here one whose text holds the upload link) may not stand for it.
TEST_P(ResumableTransferTest, ALastTryWithoutAnAnswerLeavesNoStatusOrText) {
  policy.tries = 2;
  sandbox::Fault cut;
  cut.kind = sandbox::Fault::Kind::kCutAfterBytes;
  cut.bytes = 1000;
  InjectTransferFault(cut, 0);
  PostContext context(&sink);
  context.responseText = R"({"upload":{"upload_link":"https://files.example/1"}})";
  outcome[1] = 200;
  EXPECT_NE(QuickTransfer().Send(context, session, outcome), kStatusOk);
  EXPECT_EQ(RequestCount(), 2u) << "the transfer and the offset query, both cut";
  EXPECT_EQ(outcome[1], -1);
  EXPECT_EQ(context.responseText, "");
}

TEST_P(ResumableTransferTest, ResynchronisesFromTheSessionAfterAWrongOffset) {
  // Another try already brought 30 % the client does not know of: its first request is refused
  // with 409, and the rest follows from the session's own offset.
  const uint32_t held = kFileSize / 10 * 3;
  ASSERT_EQ(endpoints.Store().AppendBytes(SessionEndpoints::IdOf(session.url), 0,
                                          std::string_view(content).substr(0, held)),
            sandbox::UploadSessionStore::Append::kDone);
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(Stored(), content);
  const auto requests = servers.Tls().Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(ProgressStartedAt(held));
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(endpoints.Completions(), 1);
}

TEST_P(ResumableTransferTest, StartsAGoneSessionAfreshOnce) {
  endpoints.Store().Forget(SessionEndpoints::IdOf(session.url));
  int restarts = 0;
  session.restart = [&](std::string& url) {
    ++restarts;
    url = endpoints.NewSession(GetParam(), kFileSize);
    return kStatusOk;
  };
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(Stored(), content);
  EXPECT_EQ(endpoints.Completions(), 1);

  // A new session that is gone as well ends the upload with the service's status.
  session.restart = [&](std::string& url) {
    ++restarts;
    url = endpoints.NewSession(GetParam(), kFileSize);
    endpoints.Store().Forget(SessionEndpoints::IdOf(url));
    return kStatusOk;
  };
  session.url = endpoints.NewSession(GetParam(), kFileSize);
  endpoints.Store().Forget(SessionEndpoints::IdOf(session.url));
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(outcome[1], 410);
  EXPECT_EQ(restarts, 2);
}

TEST_P(ResumableTransferTest, ExpiredCredentialsAreRenewedOnceAndTheUploadGoesOn) {
  session.headerLines = {"Authorization: Bearer old"};
  int renewals = 0;
  session.reauthorize = [&renewals](std::vector<std::string>& lines) {
    ++renewals;
    lines = {"Authorization: Bearer new"};
    return kStatusOk;
  };
  // The Graph API says so with its error code 190, whatever the status.
  InjectTransferFault(GetParam() == SessionDialect::kGraph
                          ? StatusFault(400, R"({"error":{"type":"OAuthException","code":190}})")
                          : StatusFault(401));
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(renewals, 1);
  EXPECT_EQ(Stored(), content);
  EXPECT_TRUE(waits.empty());
  const auto requests = servers.Tls().Requests();
  ASSERT_EQ(requests.size(), 3u);  // refused, the offset asked with the new token, the file
  EXPECT_EQ(*requests[0].Find("Authorization"), "Bearer old");
  EXPECT_EQ(*requests[1].Find("Authorization"), "Bearer new");
  EXPECT_EQ(*requests[2].Find("Authorization"), "Bearer new");

  // Refused again after the renewal: the upload ends with the 401.
  session.url = endpoints.NewSession(GetParam(), kFileSize);
  InjectTransferFault(StatusFault(401), 2);
  renewals = 0;
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(outcome[1], 401);
  EXPECT_EQ(renewals, 1);
}

TEST_P(ResumableTransferTest, CancelEndsTheTransferWithinOneBlock) {
  sink.CancelAtQuestion(2);  // the first question after a block
  EXPECT_EQ(SendQuickly(), kStatusCancelled);
  EXPECT_LE(RequestCount(), 1u);
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(sink.FileEndResults(), std::vector<int32_t>{kStatusCancelled});
  EXPECT_EQ(endpoints.Completions(), 0);
}

TEST_P(ResumableTransferTest, CancelEndsABackOffWait) {
  policy.firstWaitMs = 60000;
  InjectTransferFault(StatusFault(503));
  ResumableTransfer transfer(policy);
  Clock::duration waited{};
  transfer.wait = [&](PostContext& context, uint32_t waitMs) {
    sink.CancelAtQuestion(sink.CancelQuestions() + 1);
    const auto start = Clock::now();
    const bool went = WaitUnlessCancelled(context, waitMs);
    waited = Clock::now() - start;
    return went;
  };
  PostContext context(&sink);
  EXPECT_EQ(transfer.Send(context, session, outcome), kStatusCancelled);
  EXPECT_LT(waited, std::chrono::seconds(1));
  EXPECT_EQ(RequestCount(), 1u);
}

TEST_P(ResumableTransferTest, ReleaseAbandonsABackOffWaitAtOnce) {
  policy.firstWaitMs = 60000;
  InjectTransferFault(StatusFault(503));
  std::promise<void> waiting;
  auto thread = std::make_unique<UploadThread>(
      nullptr, outcome, &sink, false, [&](PostContext& context, int32_t* out) {
        ResumableTransfer transfer(policy);
        transfer.wait = [&](PostContext& inner, uint32_t waitMs) {
          waiting.set_value();
          return WaitUnlessCancelled(inner, waitMs);
        };
        return transfer.Send(context, session, out);
      });
  ASSERT_TRUE(thread->Start());
  waiting.get_future().wait();
  const auto start = Clock::now();
  thread.reset();  // what releasing the uploader does: give the upload up and join it
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kStatusCancelled});
  EXPECT_EQ(RequestCount(), 1u);
}

class GoogleSessionTest : public ResumableTransferTest {};

TEST_P(GoogleSessionTest, A308WithLocationMovesTheSessionThere) {
  movedTo = endpoints.NewSession(SessionDialect::kGoogle, kFileSize);
  const std::string first = session.url;
  movedAnswers = 1;
  EXPECT_EQ(SendQuickly(), kStatusOk);
  EXPECT_EQ(session.url, movedTo);
  const auto moved = endpoints.Store().Find(SessionEndpoints::IdOf(movedTo));
  ASSERT_TRUE(moved);
  EXPECT_EQ(testing::FileContent(moved->filePath), content);
  EXPECT_EQ(endpoints.Store().Find(SessionEndpoints::IdOf(first))->offset, 0u);
  const auto requests = servers.Tls().Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ("https://" + std::string(SessionEndpoints::kHost) + requests.back().path, movedTo);
}

INSTANTIATE_TEST_SUITE_P(Google, GoogleSessionTest, ::testing::Values(SessionDialect::kGoogle));

INSTANTIATE_TEST_SUITE_P(Dialects, ResumableTransferTest,
                         ::testing::Values(SessionDialect::kGoogle, SessionDialect::kTus,
                                           SessionDialect::kGraph),
                         [](const auto& info) { return DialectName(info.param); });

}  // namespace
}  // namespace onlineupload
