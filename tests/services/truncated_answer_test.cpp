// truncated_answer_test.cpp - an answer cut off after its head is still an answer, however the
// head, the cut body and the close arrive.
#include <gtest/gtest.h>

#include <string>

#include "net/service_call.h"
#include "support/sandbox_fixture.h"

namespace onlineupload {
namespace {

class TruncatedAnswerTest : public testing::SandboxTest {};

// The sandbox sends head, the first bytes of the body and the close in one go, so the client
// often reads all of it, and the break, in one step; the call must count as answered with the
// bytes that came, as when the break arrives later.
TEST_F(TruncatedAnswerTest, AHeadWithACutBodyArrivingAtOnceIsAnAnswer) {
  sandbox::Fault cut;
  cut.kind = sandbox::Fault::Kind::kTruncatedBody;
  cut.bytes = 10;
  Sandbox().InjectFault("api.dailymotion.com", "/channels", cut, 0);
  int answered = 0;
  std::string body;
  constexpr int kCalls = 300;
  for (int i = 0; i < kCalls; ++i) {
    ServiceCall call;
    call.host = "api.dailymotion.com";
    call.path = "/channels?fields=id,name";
    const ServiceAnswer answer = PerformServiceCall(call);
    if (answer.sent && answer.statusCode == 200) ++answered;
    if (answer.sent) body = answer.body;
  }
  EXPECT_EQ(answered, kCalls);
  EXPECT_EQ(body.size(), 10u);
}

}  // namespace
}  // namespace onlineupload
