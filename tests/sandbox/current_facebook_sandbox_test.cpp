// current_facebook_sandbox_test.cpp - the emulated Facebook's versioned Graph API with a raw
// client: the JSON exchanges, Pages with their own tokens, and what the upload sessions and Page
// publishing refuse as the real service does.
#include <gtest/gtest.h>

#include "onlineupload/credentials.h"
#include "raw_client.h"
#include "sandbox/sandbox.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::sandbox {
namespace {

using testing::RawResponse;

const std::string kAppId = ONLINEUPLOAD_FACEBOOK_APP_ID;
const std::string kSecret = ONLINEUPLOAD_FACEBOOK_APP_SECRET;
const std::string kSuccess = "https%3A%2F%2Fwww.facebook.com%2Fconnect%2Flogin_success.html";
const std::string kKitchen = "104552338961422";
const std::string kBikeShop = "108813476200934";

// The text of a JSON member "name":"..." (no escapes in the values these tests read).
std::string Member(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  const size_t at = json.find(key);
  if (at == std::string::npos) return "";
  const size_t start = at + key.size();
  return json.substr(start, json.find('"', start) - start);
}

class CurrentFacebookSandboxTest : public onlineupload::testing::SandboxTest {
 protected:
  std::optional<RawResponse> Call(const std::string& method, const std::string& target,
                                  const std::string& headers = "", const std::string& body = "",
                                  const std::string& host = "graph.facebook.com") {
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" +
                                headers + "Content-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    return testing::ExchangeOnceTls(Sandbox().HttpsPort(), Sandbox().CaBundlePath(), host, request);
  }
  std::string Body(const std::string& method, const std::string& target,
                   const std::string& headers = "", const std::string& body = "") {
    const auto answer = Call(method, target, headers, body);
    return answer ? answer->body : "";
  }

  // A user token from the versioned dialog and exchange, for the scope given.
  std::string UserToken(const std::string& scope = "pages_show_list,pages_manage_posts") {
    const std::string next = Sandbox().FollowConsent(
        "https://www.facebook.com/v21.0/dialog/oauth?client_id=" + kAppId +
            "&redirect_uri=" + kSuccess + "&state=s&response_type=code&scope=" + scope,
        true);
    const size_t start = next.find("?code=") + 6;
    const std::string code = next.substr(start, next.find('&', start) - start);
    return Member(Body("GET", "/v21.0/oauth/access_token?client_id=" + kAppId + "&redirect_uri=" +
                                  kSuccess + "&client_secret=" + kSecret + "&code=" + code),
                  "access_token");
  }

  // The Page token /me/accounts gives for the Page with that id.
  std::string PageToken(const std::string& user, const std::string& page) {
    const std::string pages = Body("GET", "/v21.0/me/accounts?access_token=" + user);
    const size_t at = pages.find("\"id\":\"" + page + "\"");
    return at == std::string::npos ? "" : Member(pages.substr(at), "access_token");
  }

  // A new session for length bytes: its id as handed out ("upload:...?sig=...").
  std::string Session(const std::string& user, size_t length) {
    return Member(
        Body("POST", "/v21.0/" + kAppId + "/uploads?file_name=a.mp4&file_length=" +
                         std::to_string(length) + "&file_type=video/mp4&access_token=" + user),
        "id");
  }

  std::optional<RawResponse> Send(const std::string& session, const std::string& user,
                                  size_t offset, const std::string& bytes) {
    return Call(
        "POST", "/v21.0/" + session,
        "Authorization: OAuth " + user + "\r\nfile_offset: " + std::to_string(offset) + "\r\n",
        bytes);
  }

  std::optional<RawResponse> Publish(const std::string& page, const std::string& token,
                                     const std::string& handle,
                                     const std::string& host = "graph.facebook.com") {
    return Call(
        "POST", "/v21.0/" + page + "/videos", "Content-Type: application/x-www-form-urlencoded\r\n",
        "access_token=" + token + "&title=T&description=D&fbuploader_video_file_chunk=" + handle,
        host);
  }
};

TEST_F(CurrentFacebookSandboxTest, ExchangesAnswerJsonAndPagesCarryTheirOwnTokens) {
  const std::string user = UserToken();
  ASSERT_FALSE(user.empty());
  const auto longLived =
      Call("GET",
           "/v21.0/oauth/access_token?grant_type=fb_exchange_token"
           "&client_id=" +
               kAppId + "&client_secret=" + kSecret + "&fb_exchange_token=" + user);
  ASSERT_TRUE(longLived);
  EXPECT_EQ(longLived->status, 200);
  EXPECT_NE(longLived->body.find("\"token_type\":\"bearer\",\"expires_in\":518"), std::string::npos)
      << "60 days: " << longLived->body;
  const std::string kitchen = PageToken(user, kKitchen);
  const std::string bikeShop = PageToken(user, kBikeShop);
  EXPECT_FALSE(kitchen.empty());
  EXPECT_FALSE(bikeShop.empty());
  EXPECT_NE(kitchen, user);
  EXPECT_NE(kitchen, bikeShop);
  const auto noList = Call("GET", "/v21.0/me/accounts?access_token=" + UserToken("email"));
  ASSERT_TRUE(noList);
  EXPECT_EQ(noList->status, 403) << "pages_show_list was not granted";
}

TEST_F(CurrentFacebookSandboxTest, SessionsAndPublishingRefuseWhatTheServiceRefuses) {
  const std::string user = UserToken();
  const std::string page = PageToken(user, kBikeShop);
  const std::string session = Session(user, 6);
  ASSERT_TRUE(session.starts_with("upload:")) << session;
  ASSERT_NE(session.find("=?sig="), std::string::npos) << "padding and a signature of its own";
  const std::string unsigned_ = session.substr(0, session.find('?'));

  const auto noHeader =
      Call("POST", "/v21.0/" + session + "&access_token=" + user, "file_offset: 0\r\n", "abc");
  ASSERT_TRUE(noHeader);
  EXPECT_EQ(noHeader->status, 401) << "the user token must be in the Authorization header";
  const auto noSignature = Send(unsigned_, user, 0, "abc");
  ASSERT_TRUE(noSignature);
  EXPECT_EQ(noSignature->status, 400);
  const auto half = Send(session, user, 0, "abc");
  ASSERT_TRUE(half);
  EXPECT_EQ(half->body.find("\"h\""), std::string::npos) << "no handle for half a file";
  const auto wrongOffset = Send(session, user, 0, "def");
  ASSERT_TRUE(wrongOffset);
  EXPECT_EQ(wrongOffset->status, 409);
  const std::string handle = Member(Send(session, user, 3, "def")->body, "h");
  ASSERT_FALSE(handle.empty());

  const auto withUserToken = Publish(kBikeShop, user, handle);
  ASSERT_TRUE(withUserToken);
  EXPECT_EQ(withUserToken->status, 403) << "a Page publishes with its own token";
  const auto otherPage = Publish(kKitchen, page, handle);
  ASSERT_TRUE(otherPage);
  EXPECT_EQ(otherPage->status, 403) << "the token is the Bike Shop's";
  const auto published = Publish(kBikeShop, page, handle, "graph-video.facebook.com");
  ASSERT_TRUE(published);
  EXPECT_EQ(published->status, 200)
      << "the video host the publishing guide names: " << published->body;
  const auto again = Publish(kBikeShop, page, handle);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 400) << "a handle publishes once";
  const auto videos = Sandbox().Store().Videos("facebook");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].accountId, kBikeShop);
  EXPECT_EQ(videos[0].size, 6u);
}

TEST_F(CurrentFacebookSandboxTest, UnknownVersionedPathsAnswerGraphErrors) {
  const std::string user = UserToken();
  const struct {
    std::string target;
    int status;
    std::string message;
  } cases[] = {
      {"/v21.0/nosuchalias?access_token=" + user, 404, "do not exist: nosuchalias"},
      {"/v21.0/me/nosuchedge?access_token=" + user, 400, "Unknown path components: /nosuchedge"},
  };
  for (const auto& c : cases) {
    const auto answer = Call("GET", c.target);
    ASSERT_TRUE(answer) << c.target;
    EXPECT_EQ(answer->status, c.status) << c.target;
    EXPECT_TRUE(answer->body.starts_with("{\"error\":{\"message\":")) << answer->body;
    EXPECT_NE(answer->body.find(c.message), std::string::npos) << answer->body;
  }
}

}  // namespace
}  // namespace onlineupload::sandbox
