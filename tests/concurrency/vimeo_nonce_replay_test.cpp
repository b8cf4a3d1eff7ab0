// vimeo_nonce_replay_test.cpp - the emulated Vimeo with raw clients sending one signed request
// from many connections at the same moment: the first to arrive is answered, every copy is
// refused as a reused nonce, as the service refuses a replay.
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "onlineupload/credentials.h"
#include "sandbox/raw_client.h"
#include "sandbox/services/vimeo/rfc5849_signature.h"
#include "sandbox/web_text.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using namespace std::chrono_literals;

constexpr int kCopies = 16;
const std::string kConsumerKey = ONLINEUPLOAD_VIMEO_CONSUMER_KEY;
const std::string kConsumerSecret = ONLINEUPLOAD_VIMEO_CONSUMER_SECRET;

class VimeoNonceReplayTest : public onlineupload::testing::SandboxTest {
 protected:
  // An access token and its secret for the demo user, as a sign-in leaves them.
  std::pair<std::string, std::string> AccessToken() {
    Grant grant;
    grant.service = "vimeo";
    grant.kind = "access_token";
    grant.accountId = "7361942";
    grant.clientId = kConsumerKey;
    grant.scope = "write";
    grant.extra["secret"] = "replayed secret";
    grant = Sandbox().Store().Issue(grant, 0s);
    return {grant.value, grant.extra["secret"]};
  }

  int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               Sandbox().Store().Now().time_since_epoch())
        .count();
  }

  // The quota request signed by any RFC 5849 client, its parameters in the Authorization header.
  std::string SignedQuotaRequest(const std::pair<std::string, std::string>& credentials,
                                 const std::string& nonce) {
    const auto& [token, secret] = credentials;
    std::vector<std::pair<std::string, std::string>> oauth = {
        {"oauth_consumer_key", kConsumerKey},
        {"oauth_nonce", nonce},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", std::to_string(Now())},
        {"oauth_token", token},
        {"oauth_version", "1.0"}};
    std::vector<vimeo::OAuthParameter> all = {{"method", "vimeo.videos.upload.getQuota"}};
    for (const auto& [name, value] : oauth) all.push_back({name, value});
    oauth.push_back({"oauth_signature",
                     vimeo::HmacSha1Signature(
                         vimeo::SignatureBaseString("GET", "http://vimeo.com/api/rest/v2/", all),
                         kConsumerSecret, secret)});
    std::string header = "Authorization: OAuth ";
    for (size_t i = 0; i < oauth.size(); ++i)
      header += (i ? ", " : "") + oauth[i].first + "=\"" + PercentEncode(oauth[i].second) + "\"";
    return "GET /api/rest/v2/?method=vimeo.videos.upload.getQuota HTTP/1.1\r\nHost: vimeo.com\r\n" +
           header + "\r\n\r\n";
  }
};

bool IsOk(const std::string& rsp) { return rsp.find("stat=\"ok\"") != std::string::npos; }
bool IsReusedNonce(const std::string& rsp) {
  return rsp.find("stat=\"fail\"") != std::string::npos &&
         rsp.find("<err code=\"304\"") != std::string::npos;
}

TEST_F(VimeoNonceReplayTest, OneSignedRequestSentAtOnceFromManyConnectionsIsAnsweredOnce) {
  const auto credentials = AccessToken();
  const std::string request = SignedQuotaRequest(credentials, "replayed-nonce");
  std::vector<std::unique_ptr<testing::RawClient>> clients;
  for (int i = 0; i < kCopies; ++i) {
    clients.push_back(testing::RawClient::Connect(Sandbox().HttpPort()));
    ASSERT_NE(clients.back(), nullptr);
  }
  std::vector<std::string> answers(kCopies);
  std::barrier sendTogether(kCopies);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCopies; ++i) {
    threads.emplace_back([&, i] {
      sendTogether.arrive_and_wait();
      if (!clients[i]->Send(request)) return;
      if (auto answer = clients[i]->ReadResponse()) answers[i] = answer->body;
    });
  }
  for (std::thread& thread : threads) thread.join();

  int accepted = 0, refused = 0;
  for (const std::string& answer : answers) {
    accepted += IsOk(answer);
    refused += IsReusedNonce(answer);
  }
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(refused, kCopies - 1);
  // Another nonce with the same token is a new request.
  const auto fresh =
      testing::ExchangeOnce(Sandbox().HttpPort(), SignedQuotaRequest(credentials, "fresh-nonce"));
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(IsOk(fresh->body)) << fresh->body;
}

}  // namespace
}  // namespace onlineupload::sandbox
