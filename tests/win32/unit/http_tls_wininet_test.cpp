// http_tls_wininet_test.cpp - a TLS peer the system does not trust is refused, never ignored. The
// host to reach (through the prefix's proxy, with a CA the store lacks) comes from the script that
// runs this test; without it there is nothing to reach and the test is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/http.h"

namespace onlineupload::platform {
namespace {

// What Windows reports for an untrusted root, and what Wine's WinINet reports for it.
constexpr uint32_t kUntrustedRootWindows = 12045;
constexpr uint32_t kUntrustedRootWine = 12057;

TEST(WinInetTlsTest, UntrustedCertificateIsRefused) {
  const char* host = std::getenv("ONLINEUPLOAD_TEST_UNTRUSTED_HOST");
  if (host == nullptr || *host == '\0') GTEST_SKIP() << "no untrusted TLS host given";
  HttpSession session("Agent");
  std::unique_ptr<HttpConnection> connection = session.Connect(host, 443, true);
  ASSERT_TRUE(connection);
  std::unique_ptr<HttpRequest> request = connection->OpenRequest("GET", "/me");
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->Send("", ""));
  const uint32_t error = LastError();
  EXPECT_TRUE(error == kUntrustedRootWindows || error == kUntrustedRootWine) << error;
  std::printf("refused with %u\n", static_cast<unsigned>(error));
  uint32_t code = 0;
  EXPECT_FALSE(request->QueryStatusCode(code)) << "no answer from an untrusted peer";

  std::unique_ptr<HttpRequest> upload = connection->OpenRequest("POST", "/me/videos");
  ASSERT_TRUE(upload);
  if (upload->BeginSend(4)) {
    uint32_t written = 0;
    upload->Write("body", 4, written);
    EXPECT_FALSE(upload->End()) << "a streamed body to an untrusted peer must not succeed";
  }
}

}  // namespace
}  // namespace onlineupload::platform
