// facebook_proxy_test.cpp - a Facebook upload through a real HTTP proxy (tinyproxy, named by
// https_proxy) that tunnels it to the sandbox, and the upload's failure when the proxy refuses
// the tunnel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/recording_sink.h"
#include "support/sandbox_fixture.h"
#include "support/tinyproxy.h"

namespace onlineupload {
namespace {

using testing::RecordingSink;
using testing::ScopedEnvironment;
using testing::Tinyproxy;

const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The status a refused tunnel gives: the connection to the server could not be made
// (ERROR_INTERNET_CANNOT_CONNECT as a status).
constexpr int32_t kCannotConnect = static_cast<int32_t>(0x80072EFDu);

// The library reaches the sandbox's hosts through ONLINEUPLOAD_CONNECT_TO; behind a proxy that
// mapping names the tunnel's target, so the proxy itself connects to the sandbox while TLS still
// checks the service's own host name.
class FacebookProxyTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    if (Tinyproxy::Program().empty())
      GTEST_SKIP() << "tinyproxy is not installed (scripts/install-deps.sh installs it)";
    SandboxTest::SetUp();
    uploader = CreateFacebookUploader(&sink);
    ASSERT_NE(uploader, nullptr);
    ASSERT_EQ(SignIn(), 1);
  }
  void TearDown() override {
    if (uploader != nullptr) ReleaseFacebookUploader(uploader);
    httpsProxy.reset();
    noProxy.reset();
    noProxyUpper.reset();
    if (session) SandboxTest::TearDown();
  }

  int32_t SignIn() {
    OU_WCHAR buffer[320];
    EXPECT_EQ(uploader->GetAuthorizeUrl(buffer), 1);
    const std::string url = platform::ConvertWideToUtf8(reinterpret_cast<const char16_t*>(buffer));
    const std::string redirect = Sandbox().FollowConsent(url, true, "");
    int32_t signedIn = -1;
    EXPECT_EQ(uploader->HandleRedirect(Abi(platform::ConvertUtf8ToWide(redirect)), &signedIn), 1);
    return signedIn;
  }

  // Routes every HTTPS request of this process through the proxy (no exclusions apply).
  void RouteThrough(const Tinyproxy& proxy) {
    httpsProxy = std::make_unique<ScopedEnvironment>("https_proxy", proxy.Address());
    noProxy = std::make_unique<ScopedEnvironment>("no_proxy", "");
    noProxyUpper = std::make_unique<ScopedEnvironment>("NO_PROXY", "");
  }

  int32_t UploadThrough(const Tinyproxy& proxy, const std::string& content) {
    RouteThrough(proxy);
    const std::string path = files.WriteFile("clip.mp4", content);
    EXPECT_EQ(uploader->Upload(u"Through a proxy", u"", u"", u"", u"",
                               Abi(platform::ConvertUtf8ToWide(path))),
              1);
    EXPECT_TRUE(sink.WaitForCompletion(20000)) << "the upload ends";
    return uploader->WaitForUpload();
  }

  std::string Tunnel() const {
    return "CONNECT 127.0.0.1:" + std::to_string(session->Sandbox().HttpsPort());
  }

  std::unique_ptr<ScopedEnvironment> httpsProxy, noProxy, noProxyUpper;
  testing::TemporaryDirectory files;
  RecordingSink sink;
  IOnlineUploader* uploader = nullptr;
};

TEST_F(FacebookProxyTest, UploadGoesThroughTheProxyTunnel) {
  Tinyproxy proxy(Sandbox().HttpsPort());
  ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";
  const std::string content = "\x00\x01 film " + std::string(300000, 'f');

  EXPECT_EQ(UploadThrough(proxy, content), 0);
  EXPECT_EQ(uploader->GetUploadHttpStatus(), 200);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{0});
  std::vector<sandbox::StoredVideo> videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].size, content.size());
  EXPECT_NE(proxy.Log().find(Tunnel()), std::string::npos) << proxy.Log();

  // A service call takes the same route.
  double maxBytes = -1, maxSeconds = -1;
  EXPECT_EQ(uploader->GetUploadLimits(&maxBytes, &maxSeconds), 1);
  EXPECT_GT(maxBytes, 0);
  EXPECT_EQ(Occurrences(proxy.Log(), Tunnel()), 2u) << "the upload and the limits call";
}

TEST_F(FacebookProxyTest, ARefusedTunnelFailsTheUploadWithoutSendingIt) {
  ASSERT_NE(Sandbox().HttpsPort(), 443);
  Tinyproxy proxy(443);  // tunnels to port 443 only: the sandbox's port is refused
  ASSERT_TRUE(proxy.Running()) << "tinyproxy did not start";

  EXPECT_EQ(UploadThrough(proxy, "never sent"), kCannotConnect);
  EXPECT_EQ(sink.CompletionResults(), std::vector<int32_t>{kCannotConnect});
  EXPECT_EQ(uploader->GetUploadHttpStatus(), -1) << "no answer of the service arrived";
  EXPECT_TRUE(Sandbox().RequestsTo("graph-video.facebook.com").empty());
  EXPECT_TRUE(Sandbox().Store().Videos("facebook").empty());
  EXPECT_NE(proxy.Log().find(Tunnel()), std::string::npos) << proxy.Log();
  EXPECT_NE(proxy.Log().find("Refused CONNECT"), std::string::npos) << proxy.Log();
}

}  // namespace
}  // namespace onlineupload
