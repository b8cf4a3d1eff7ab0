// request_inspector_test.cpp - what the dashboard's request inspector shows of a request: no token,
// secret or signature in the clear, everything else as sent.
#include "sandbox/request_inspector.h"

#include <gtest/gtest.h>

namespace onlineupload::sandbox {
namespace {

const std::string kMask = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

TEST(RequestInspector, MasksSensitiveFormAndQueryValues) {
  struct Case {
    const char* text;
    std::string shown;
  };
  const Case cases[] = {
      {"access_token=abcdef&expires=5183999", "access_token=" + kMask + "(6)&expires=5183999"},
      {"client_id=1&client_secret=s3&code=xy&redirect_uri=http%3A%2F%2Fa",
       "client_id=1&client_secret=" + kMask + "(2)&code=" + kMask +
           "(2)&redirect_uri=http%3A%2F%2Fa"},
      {"grant_type=refresh_token&refresh_token=rt",
       "grant_type=refresh_token&refresh_token=" + kMask + "(2)"},
      {"fields=video_upload_limits", "fields=video_upload_limits"},
      {"oauth_verifier=v&oauth_token=t",
       "oauth_verifier=" + kMask + "(1)&oauth_token=" + kMask + "(1)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskFormText(c.text), c.shown) << c.text;
}

TEST(RequestInspector, MasksCredentialsInHeaders) {
  EXPECT_EQ(MaskHeaderValue("Authorization", "Bearer ya29.tok"), "Bearer " + kMask + "(8)");
  EXPECT_EQ(MaskHeaderValue("authorization", "OAuth abc"), "OAuth " + kMask + "(3)");
  EXPECT_EQ(MaskHeaderValue("Authorization",
                            "OAuth oauth_consumer_key=\"k1\", oauth_nonce=\"n\", "
                            "oauth_signature=\"s%3D\", oauth_version=\"1.0\""),
            "OAuth oauth_consumer_key=\"" + kMask + "(2)\", oauth_nonce=\"" + kMask +
                "(1)\", oauth_signature=\"" + kMask + "(4)\", oauth_version=\"1.0\"");
  EXPECT_EQ(MaskHeaderValue("X-GData-Key", "key=AI39si"), "key=" + kMask + "(6)");
  EXPECT_EQ(MaskHeaderValue("Cookie", "sid=1"), kMask + "(5)");
  EXPECT_EQ(MaskHeaderValue("Content-Type", "text/plain; token=1"), "text/plain; token=1");
}

TEST(RequestInspector, MasksAWholeCredentialEvenWhenItHoldsAnEqualsSign) {
  struct Case {
    const char* value;
    std::string shown;
  };
  const Case cases[] = {
      {"Bearer ya29.a0b==", "Bearer " + kMask + "(10)"},
      {"bearer 1/fFAGRNJru1FTz70BzhT3Zg=", "bearer " + kMask + "(25)"},
      {"Basic Y2xpZW50OnNlY3JldA==", "Basic " + kMask + "(20)"},
      {"OAuth EAAB=page", "OAuth " + kMask + "(9)"},
      {"Digest username=\"u\", response=\"6629fae4\"",
       "Digest username=\"u\", response=\"6629fae4\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaskHeaderValue("Authorization", c.value), c.shown) << c.value;
}

TEST(RequestInspector, MasksSensitiveMembersOfAJsonBody) {
  struct Case {
    const char* text;
    std::string shown;
  };
  const Case cases[] = {
      {R"({"grant_type":"authorization_code","code":"4/xy","redirect_uri":"http://127.0.0.1/"})",
       R"({"grant_type":"authorization_code","code":")" + kMask +
           R"j((4)","redirect_uri":"http://127.0.0.1/"})j"},
      {R"({"data": [{"id": "1", "access_token" : "PAGE\"TOKEN"}], "n": 2})",
       R"({"data": [{"id": "1", "access_token" : ")" + kMask + R"j((11)"}], "n": 2})j"},
      {R"({"client_secret":12345,"name":"code"})",
       R"({"client_secret":)" + kMask + R"j((5),"name":"code"})j"},
      // Cut short by the inspector's length limit, inside the secret.
      {R"({"refresh_token":"1//0gabc)", R"({"refresh_token":")" + kMask + "(8)"},
      {R"({"title":"token","privacy":{"view":"anybody"}})",
       R"({"title":"token","privacy":{"view":"anybody"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskJsonText(c.text), c.shown) << c.text;
}

TEST(RequestInspector, MasksSensitiveFieldsOfAMultipartBodyButNotItsFile) {
  const std::string body =
      "--b1\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\nEAAPage\r\n"
      "--b1\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nA token\r\n"
      "--b1\r\nContent-Disposition: form-data; name=\"source\"; filename=\"key.mp4\"\r\n"
      "Content-Type: video/mp4\r\n\r\n....\r\n--b1--\r\n";
  const std::string shown =
      "--b1\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\n" + kMask +
      "(7)\r\n"
      "--b1\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nA token\r\n"
      "--b1\r\nContent-Disposition: form-data; name=\"source\"; filename=\"key.mp4\"\r\n"
      "Content-Type: video/mp4\r\n\r\n....\r\n--b1--\r\n";
  EXPECT_EQ(MaskMultipartText(body, "b1"), shown);
  // Cut short inside the token.
  EXPECT_EQ(
      MaskMultipartText(body.substr(0, 64), "b1"),
      "--b1\r\nContent-Disposition: form-data; name=\"access_token\"\r\n\r\n" + kMask + "(3)");
}

TEST(RequestInspector, RecordsMaskedRequestsInOrderWithinItsCapacity) {
  RequestInspector inspector(2);
  for (int i = 1; i <= 3; ++i) {
    Request request;
    request.method = "POST";
    request.path = "/oauth/token";
    request.query = "n=" + std::to_string(i);
    request.headers = {{"Host", "api.example"},
                       {"Content-Type", "application/x-www-form-urlencoded"},
                       {"Authorization", "Bearer secret-token"}};
    request.body = std::string("client_secret=hush&x=\x01y");
    request.bodyLength = request.body.size();
    inspector.Record(request, 200 + i, "example");
  }
  const auto entries = inspector.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(inspector.Count(), 3u);
  EXPECT_EQ(entries[0].number, 2u);
  EXPECT_EQ(entries[1].target, "/oauth/token?n=3");
  EXPECT_EQ(entries[1].status, 203);
  EXPECT_EQ(entries[1].host, "api.example");
  EXPECT_EQ(entries[1].headers[2].value, "Bearer " + kMask + "(12)");
  EXPECT_EQ(entries[1].bodyStart, "client_secret=" + kMask + "(4)&x=.y");
}

TEST(RequestInspector, MasksEachBodyByItsContentType) {
  struct Case {
    const char* type;
    std::string body;
    std::string shown;
  };
  const Case cases[] = {
      {"application/json; charset=UTF-8", R"({"code":"abc"})",
       R"({"code":")" + kMask + R"j((3)"})j"},
      {"multipart/form-data; boundary=zz",
       "--zz\r\nContent-Disposition: form-data; name=\"client_secret\"\r\n\r\nhush\r\n--zz--",
       "--zz\r\nContent-Disposition: form-data; name=\"client_secret\"\r\n\r\n" + kMask +
           "(4)\r\n--zz--"},
      {"application/offset+octet-stream", "code=1", "code=1"},
  };
  for (const Case& c : cases) {
    RequestInspector inspector;
    Request request;
    request.method = "POST";
    request.path = "/x";
    request.headers = {{"Content-Type", c.type}};
    request.body = c.body;
    request.bodyLength = c.body.size();
    inspector.Record(request, 200, "example");
    EXPECT_EQ(inspector.Entries().at(0).bodyStart, c.shown) << c.type;
  }
}

}  // namespace
}  // namespace onlineupload::sandbox
