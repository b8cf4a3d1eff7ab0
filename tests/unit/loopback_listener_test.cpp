// loopback_listener_test.cpp - the sign-in's loopback listener as a browser and others meet it:
// loopback only, the start address, redirects that are not its sign-in's, the one it keeps, and
// its end.
#include "platform/loopback_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/loopback_client.h"

namespace {

using onlineupload::platform::LoopbackListener;
using onlineupload::testing::ConnectsTo;
using onlineupload::testing::ExchangeWithLoopback;
using onlineupload::testing::GetFromLoopback;
using onlineupload::testing::HeldLoopbackConnection;
using onlineupload::testing::LoopbackReply;

const std::string kState = "c3RhdGUtb2YtdGhpcy1zaWdu";
const std::string kSignedIn = "Signed in: you can close this window";
const std::string kRefused = "Sign-in refused";

// An authorization address far longer than a host's 320-character buffer.
std::string LongAuthorizationAddress() {
  return "https://accounts.example/o/oauth2/v2/auth?client_id=" + std::string(300, 'c') +
         "&redirect_uri=http%3A%2F%2F127.0.0.1%3A1&response_type=code&state=" + kState +
         "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256";
}

class LoopbackListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(listener.Start("/", LongAuthorizationAddress(), kState));
    port = listener.Port();
    ASSERT_NE(port, 0);
  }

  // Whether the listener stops accepting connections within a few seconds.
  bool StopsListening() {
    for (int i = 0; i < 50; ++i) {
      if (!ConnectsTo("127.0.0.1", port)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  LoopbackListener listener;
  uint16_t port = 0;
};

TEST_F(LoopbackListenerTest, ListensOnLoopbackOnly) {
  EXPECT_TRUE(ConnectsTo("127.0.0.1", port));
  // Another address of the loopback network and the IPv6 loopback reach a socket bound to every
  // address, not this one.
  EXPECT_FALSE(ConnectsTo("127.0.0.2", port));
  EXPECT_FALSE(ConnectsTo("::1", port));
}

TEST_F(LoopbackListenerTest, StartAddressSendsTheBrowserToTheAuthorizationPage) {
  EXPECT_EQ(listener.StartAddress(), "http://127.0.0.1:" + std::to_string(port) + "/sign-in");
  EXPECT_LE(listener.StartAddress().size(), 320u);
  EXPECT_EQ(listener.RedirectAddress(), "http://127.0.0.1:" + std::to_string(port) + "/");
  const LoopbackReply reply = GetFromLoopback(port, "/sign-in");
  ASSERT_TRUE(reply.connected);
  EXPECT_EQ(reply.status, 302);
  EXPECT_EQ(reply.Header("Location"), LongAuthorizationAddress());
  EXPECT_FALSE(listener.Ended());
}

TEST_F(LoopbackListenerTest, WhatIsNotItsSignInsRedirectIsRefusedAndItKeepsWaiting) {
  struct Case {
    const char* name;
    std::string request;
    int status;
    std::string page;  // a text the page shows; empty: any
  };
  auto get = [](const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  };
  const Case cases[] = {
      {"no state", get("/?code=4%2F0Ab"), 400, kRefused},
      {"a wrong state", get("/?code=4%2F0Ab&state=forged"), 400, kRefused},
      {"the state and more", get("/?code=4%2F0Ab&state=" + kState + "x"), 400, kRefused},
      {"an empty state", get("/?code=4%2F0Ab&state="), 400, kRefused},
      {"a POST", "POST /?code=4%2F0Ab&state=" + kState + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
       405, ""},
      {"another path", get("/favicon.ico"), 404, ""},
      {"the state on another path", get("/callback?code=c&state=" + kState), 404, ""},
      {"an absolute target", get("http://127.0.0.1/?code=c&state=" + kState), 400, ""},
      {"no HTTP", "hello\r\n\r\n", 400, ""},
      {"a control character in the target", get("/?code=a\x01b&state=" + kState), 400, ""},
      {"a byte beyond ASCII in the target", get("/?code=caf\xc3\xa9&state=" + kState), 400, ""},
  };
  for (const Case& c : cases) {
    const LoopbackReply reply = ExchangeWithLoopback("127.0.0.1", port, c.request);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_NE(reply.body.find(c.page), std::string::npos) << c.name << ": " << reply.body;
    EXPECT_FALSE(listener.Ended()) << c.name;
    EXPECT_FALSE(listener.Redirect()) << c.name;
  }

  const std::string query = "state=" + kState + "&code=4%2F0Ab&scope=upload";
  const LoopbackReply reply = GetFromLoopback(port, "/?" + query);
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find(kSignedIn), std::string::npos) << reply.body;
  EXPECT_TRUE(listener.Ended());
  EXPECT_EQ(listener.Redirect(), listener.RedirectAddress() + "?" + query);
}

// A browser opens connections it may not use at once, or ever: a request on another one is
// answered without waiting for them, and a spare one used later is still served.
TEST_F(LoopbackListenerTest, ASpareConnectionHoldsUpNoOther) {
  HeldLoopbackConnection spare(port);
  ASSERT_TRUE(spare.Connected());
  EXPECT_EQ(GetFromLoopback(port, "/sign-in").status, 302);
  const LoopbackReply late =
      spare.Exchange("GET /sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(late.status, 302) << "the spare connection was given up before the other was served";
  EXPECT_EQ(GetFromLoopback(port, "/?code=4%2F0Ab&state=" + kState).status, 200);
  EXPECT_TRUE(listener.Ended());
}

TEST_F(LoopbackListenerTest, ASecondRedirectAfterTheFirstIsNotTaken) {
  const std::string first = "/?code=first&state=" + kState;
  ASSERT_EQ(GetFromLoopback(port, first).status, 200);
  EXPECT_TRUE(StopsListening());
  const LoopbackReply second = GetFromLoopback(port, "/?code=second&state=" + kState);
  EXPECT_NE(second.status, 200);
  EXPECT_EQ(listener.Redirect(), "http://127.0.0.1:" + std::to_string(port) + first);
}

TEST_F(LoopbackListenerTest, TheServicesRefusalEndsTheSignInAsRefused) {
  const std::string target = "/?error=access_denied&state=" + kState;
  const LoopbackReply reply = GetFromLoopback(port, target);
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find(kRefused), std::string::npos) << reply.body;
  EXPECT_EQ(reply.body.find(kSignedIn), std::string::npos);
  EXPECT_TRUE(listener.Ended());
  EXPECT_EQ(listener.Redirect(), "http://127.0.0.1:" + std::to_string(port) + target);
}

TEST_F(LoopbackListenerTest, ClosesOnRelease) {
  ASSERT_TRUE(ConnectsTo("127.0.0.1", port));
  listener.Close();
  EXPECT_TRUE(listener.Ended());
  EXPECT_FALSE(listener.Redirect());
  EXPECT_FALSE(ConnectsTo("127.0.0.1", port));
  EXPECT_FALSE(GetFromLoopback(port, "/?code=late&state=" + kState).connected);
  EXPECT_FALSE(listener.Redirect());
}

TEST(LoopbackListener, DestroyingItStopsIt) {
  uint16_t port = 0;
  {
    LoopbackListener listener;
    ASSERT_TRUE(listener.Start("/", "https://accounts.example/auth", kState));
    port = listener.Port();
    ASSERT_TRUE(ConnectsTo("127.0.0.1", port));
  }
  EXPECT_FALSE(ConnectsTo("127.0.0.1", port));
}

TEST(LoopbackListener, EndsWhenItsLifetimeRunsOut) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.Start("/callback", "https://accounts.example/auth", kState, 200));
  for (int i = 0; i < 50 && !listener.Ended(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(listener.Ended());
  EXPECT_FALSE(listener.Redirect());
  EXPECT_FALSE(ConnectsTo("127.0.0.1", listener.Port()));
}

TEST(LoopbackListener, RefusesToStartWithArgumentsThatCouldChangeItsAnswers) {
  struct Case {
    const char* name;
    std::string path, address, state;
  };
  const Case cases[] = {
      {"a header in the address", "/", "https://a.example/\r\nSet-Cookie: x=1", kState},
      {"a space in the address", "/", "https://a.example/ x", kState},
      {"no address", "/", "", kState},
      {"a path without slash", "callback", "https://a.example/", kState},
      {"a path with a query", "/cb?x=1", "https://a.example/", kState},
      {"the start path", "/sign-in", "https://a.example/", kState},
      {"no state", "/", "https://a.example/", ""},
  };
  for (const Case& c : cases) {
    LoopbackListener listener;
    EXPECT_FALSE(listener.Start(c.path, c.address, c.state)) << c.name;
    EXPECT_EQ(listener.Port(), 0) << c.name;
  }
  LoopbackListener listener;
  ASSERT_TRUE(listener.Start("/", "https://a.example/", kState));
  EXPECT_FALSE(listener.Start("/", "https://a.example/", kState));  // once only
}

}  // namespace
