// listener_sign_in_test.cpp - the command's sign-in with an uploader whose sign-in ends at its own
// loopback listener: the system browser opened on the start address and the uploader asked until
// it has the answer, and --auto-consent as that browser on the sandbox's consent page.
#include "listener_sign_in.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "auto_consent.h"
#include "failure.h"
#include "inert_uploader.h"
#include "platform/loopback_listener.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"
#include "support/sandbox_fixture.h"
#include "support/scoped_variable.h"
#include "wide_text.h"

namespace cli {
namespace {

using onlineupload::platform::LoopbackListener;
using onlineupload::sandbox::PercentEncode;
using onlineupload::testing::SandboxSession;
using onlineupload::testing::ScopedVariable;

constexpr char kState[] = "c3RhdGUtb2YtdGhpcy1zaWdu";

// Answers nothing but the sign-in: GetAuthorizeUrl starts a listener, HandleRedirect with an
// empty text tells whether it has ended. Every address handed to it is noted and not taken, so a
// test sees whether the command reached the listener itself.
class ListenerUploader final : public InertUploader {
 public:
  // The authorization address the start address leads to, made from the redirect address.
  using Destination = std::string (*)(const std::string& redirectAddress);
  explicit ListenerUploader(Destination destination) : destination(destination) {}

  OU_FLAG OU_CALL GetAuthorizeUrl(OU_WCHAR* buffer) override {
    listener = std::make_unique<LoopbackListener>();
    if (!listener->Start("/", "http://127.0.0.1/", kState, 20000)) return 0;
    if (!listener->SetAuthorizationAddress(destination(listener->RedirectAddress()))) return 0;
    const WideText start = ToWide(listener->StartAddress());
    std::copy(start.begin(), start.end(), buffer);
    return 1;
  }
  OU_FLAG OU_CALL HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) override {
    const std::string given = ToUtf8(url);
    if (!given.empty()) {
      handed.push_back(given);
      return 0;
    }
    ++asked;
    if (!listener || !listener->Ended()) return 0;
    const auto kept = listener->Redirect();
    *signedIn = kept && kept->find("code=") != std::string::npos ? 1 : 0;
    return 1;
  }

  std::string StartAddress() {
    WideText buffer(321, OU_WCHAR(0));
    return GetAuthorizeUrl(buffer.data()) == 1 ? ToUtf8(buffer.c_str()) : "";
  }

  std::vector<std::string> handed;  // addresses given to HandleRedirect
  int asked = 0;                    // HandleRedirect calls with an empty text

 private:
  Destination destination;
  std::unique_ptr<LoopbackListener> listener;
};

// The sandbox's Google sign-in page, which takes a loopback redirect.
std::string GoogleConsent(const std::string& redirect) {
  return "https://accounts.google.com/o/oauth2/auth?client_id=" +
         PercentEncode(onlineupload::sandbox::youtube::DemoApplication().clientId) +
         "&redirect_uri=" + PercentEncode(redirect) +
         "&response_type=code&scope=openid&state=" + kState;
}

// A service that approves at once: straight back to the listener with a code.
std::string ApprovesAtOnce(const std::string& redirect) {
  return redirect + "?code=4%2Fgranted&state=" + kState;
}

// A service that answers with another sign-in's state.
std::string AnswersAnotherSignIn(const std::string& redirect) {
  return redirect + "?code=4%2Fgranted&state=not-ours";
}

// The service facts play no part in a listener's sign-in beyond its name in messages.
const ServiceInfo& kService = ClassicServices().front();

TEST(ListenerSignIn, TellsTheListenersStartAddressFromOtherAddresses) {
  EXPECT_TRUE(IsListenerStartAddress("http://127.0.0.1:54321/sign-in"));
  for (const char* other :
       {"http://127.0.0.1:54321/sign-in/x", "http://127.0.0.1/sign-in",
        "https://127.0.0.1:1/sign-in", "http://127.0.0.1:54321/", "http://127.0.0.1:54321x/sign-in",
        "http://127.0.0.1.example:80/sign-in", "https://accounts.google.com/o/oauth2/auth"})
    EXPECT_FALSE(IsListenerStartAddress(other)) << other;
  const std::string start = "http://127.0.0.1:54321/sign-in";
  EXPECT_TRUE(ReachesListener("http://127.0.0.1:54321/?code=1&state=2", start));
  EXPECT_TRUE(ReachesListener("http://127.0.0.1:54321?code=1", start));
  EXPECT_FALSE(ReachesListener("http://127.0.0.1:5432/?code=1", start));
  EXPECT_FALSE(ReachesListener("http://127.0.0.1:543210/?code=1", start));
  EXPECT_FALSE(ReachesListener("https://accounts.google.com/", start));
}

class ListenerAutoConsent : public ::testing::Test {
 protected:
  SandboxSession session;
};

TEST_F(ListenerAutoConsent, AllowOnTheConsentPageReachesTheListenerAndSignsIn) {
  ASSERT_TRUE(session.Started());
  ListenerUploader uploader(GoogleConsent);
  const std::string start = uploader.StartAddress();
  ASSERT_TRUE(IsListenerStartAddress(start)) << start;
  EXPECT_TRUE(AutoConsent(uploader, kService, start, ConsentChoice{}));
  EXPECT_TRUE(uploader.handed.empty()) << uploader.handed.front();
  EXPECT_GE(uploader.asked, 1);
}

TEST_F(ListenerAutoConsent, DenyOnTheConsentPageEndsTheSignInRefused) {
  ASSERT_TRUE(session.Started());
  ListenerUploader uploader(GoogleConsent);
  EXPECT_FALSE(AutoConsent(uploader, kService, uploader.StartAddress(), ConsentChoice{false, ""}));
  EXPECT_TRUE(uploader.handed.empty());
}

TEST_F(ListenerAutoConsent, ARedirectTheListenerRefusesIsAFailureNotAWait) {
  ASSERT_TRUE(session.Started());
  ListenerUploader uploader(AnswersAnotherSignIn);
  try {
    AutoConsent(uploader, kService, uploader.StartAddress(), ConsentChoice{});
    FAIL() << "a refused redirect was taken as a sign-in";
  } catch (const Failure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find("its listener refused (status 400)"), std::string::npos) << message;
  }
}

// A stand-in for the desktop's browser: xdg-open on PATH that follows the address with curl.
class FakeBrowser {
 public:
  FakeBrowser() {
    const std::string file = directory + "/xdg-open";
    std::ofstream(file) << "#!/bin/sh\nexec curl -s -L -o /dev/null \"$1\"\n";
    chmod(file.c_str(), 0755);
  }
  ~FakeBrowser() { std::filesystem::remove_all(directory); }

 private:
  std::string directory = MakeDirectory();
  static std::string MakeDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "browser-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

 public:
  ScopedVariable path{"PATH", directory + ":" + std::getenv("PATH")};
  ScopedVariable display{"DISPLAY", ":99"};
  ScopedVariable wayland{"WAYLAND_DISPLAY", std::nullopt};
};

TEST(ListenerSignIn, OpensTheSystemBrowserAndAsksTheUploaderUntilItsListenerHasTheAnswer) {
  FakeBrowser browser;
  ListenerUploader uploader(ApprovesAtOnce);
  EXPECT_TRUE(SignInThroughListener(uploader, kService, uploader.StartAddress()));
  EXPECT_TRUE(uploader.handed.empty());
  EXPECT_GE(uploader.asked, 1);
}

TEST(ListenerSignIn, WaitingEndsWhenItsTimeRunsOut) {
  ListenerUploader uploader(ApprovesAtOnce);
  ASSERT_FALSE(uploader.StartAddress().empty());  // nobody opens it
  EXPECT_THROW(AwaitListenerSignIn(uploader, kService, std::chrono::milliseconds(300)), Failure);
  EXPECT_GE(uploader.asked, 2);
}

}  // namespace
}  // namespace cli
