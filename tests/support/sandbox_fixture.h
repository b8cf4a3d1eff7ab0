// sandbox_fixture.h - an in-process sandbox for tests, with ONLINEUPLOAD_CONNECT_TO and
// ONLINEUPLOAD_CA_BUNDLE pointing this process at it while it runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sandbox/sandbox.h"
#include "support/local_servers.h"

namespace onlineupload::testing {

class SandboxSession {
 public:
  // beforeStart may add services or accounts. Started() tells whether it runs.
  explicit SandboxSession(sandbox::Sandbox::Options options = {},
                          const std::function<void(sandbox::Sandbox&)>& beforeStart = nullptr);
  ~SandboxSession();  // stops the sandbox, then restores both variables
  SandboxSession(const SandboxSession&) = delete;
  SandboxSession& operator=(const SandboxSession&) = delete;

  bool Started() const { return started; }
  sandbox::Sandbox& Sandbox() { return *sandbox; }

 private:
  std::unique_ptr<sandbox::Sandbox> sandbox;
  bool started = false;
  std::unique_ptr<ScopedEnvironment> connectTo;
  std::unique_ptr<ScopedEnvironment> caBundle;
};

// A test fixture whose tests each get a fresh sandbox with every default service.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  sandbox::Sandbox& Sandbox() { return session->Sandbox(); }

  std::unique_ptr<SandboxSession> session;
};

}  // namespace onlineupload::testing
