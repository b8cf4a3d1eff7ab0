// sandbox_fixture.cpp - an in-process sandbox for tests, with ONLINEUPLOAD_CONNECT_TO and
// ONLINEUPLOAD_CA_BUNDLE pointing this process at it while it runs.
#include "support/sandbox_fixture.h"

namespace onlineupload::testing {

SandboxSession::SandboxSession(sandbox::Sandbox::Options options,
                               const std::function<void(sandbox::Sandbox&)>& beforeStart)
    : sandbox(std::make_unique<sandbox::Sandbox>(std::move(options))) {
  if (beforeStart) beforeStart(*sandbox);
  started = sandbox->Start();
  if (!started) return;
  connectTo =
      std::make_unique<ScopedEnvironment>("ONLINEUPLOAD_CONNECT_TO", sandbox->ConnectToSetting());
  caBundle = std::make_unique<ScopedEnvironment>("ONLINEUPLOAD_CA_BUNDLE", sandbox->CaBundlePath());
}

SandboxSession::~SandboxSession() {
  sandbox->Stop();
  caBundle.reset();
  connectTo.reset();
}

void SandboxTest::SetUp() {
  session = std::make_unique<SandboxSession>();
  ASSERT_TRUE(session->Started()) << "the sandbox did not start";
}

void SandboxTest::TearDown() { session.reset(); }

}  // namespace onlineupload::testing
