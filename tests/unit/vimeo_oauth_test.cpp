// vimeo_oauth_test.cpp - OAuth 1.0a signing for Vimeo with the clock and the nonce counter
// pinned: timestamps, nonces, signatures, the three parameter strings and header layouts, and
// the encoding of API values.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "services/vimeo/api_value_encoding.h"
#include "services/vimeo/oauth_request.h"
#include "services/vimeo/oauth_signature.h"
#include "services/vimeo/vimeo_answers.h"

namespace onlineupload::vimeo {
namespace {

class FixedClock {
 public:
  explicit FixedClock(int64_t seconds) { platform::FixUnixSeconds(seconds); }
  ~FixedClock() { platform::ReleaseUnixSeconds(); }
};

const OAuthValues kValues{"ck", "tok", "ver", "n0nce", "1700000000"};

TEST(VimeoOAuthTest, TimestampAndNoncesFollowTheClockAndTheCounter) {
  FixedClock clock(1700000000);
  EXPECT_EQ(MakeTimestamp(), "1700000000");
  SetNonceCounter(0);
  // The last 11 digits of MD5("17000000000") and MD5("17000000001").
  EXPECT_EQ(MakeNonce(), "1eb03903c13");
  EXPECT_EQ(MakeNonce(), "c09ebc42fa7");
  EXPECT_EQ(NonceFromCounter("1700000000", 0), "1eb03903c13");
  SetNonceCounter(2147483647);
  const std::string last = MakeNonce();
  EXPECT_EQ(last, NonceFromCounter("1700000000", 2147483647));
  EXPECT_EQ(MakeNonce(), NonceFromCounter("1700000000", -2147483647 - 1)) << "the counter wraps";
}

TEST(VimeoOAuthTest, SignaturesArePercentEncodedBase64HmacSha1) {
  const struct {
    std::string base;
    std::string key;
    std::string signature;
  } cases[] = {
      // The published OAuth examples (RFC 5849 section 1.2; OAuth Core 1.0 appendix A.5).
      {"GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3D"
       "dpf43f3p2l4k3l03%26oauth_nonce%3DchapoH%26oauth_signature_method%3DHMAC-SHA1%26oauth_"
       "timestamp%3D137131202%26oauth_token%3Dnnch734d00sl2jdk%26size%3Doriginal",
       "kd94hf93k423kf44&pfkkdhi9sl3r4s00", "MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D"},
      {"GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3D"
       "dpf43f3p2l4k3l03%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%"
       "26oauth_timestamp%3D1191242096%26oauth_token%3Dnnch734d00sl2jdk%26oauth_version%3D1.0%"
       "26size%3Doriginal",
       "kd94hf93k423kf44&pfkkdhi9sl3r4s00", "tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D"},
      // A base string beyond the HMAC's working buffer, and a key beyond one block.
      {std::string(5000, 'x'), "key", "FiNqlXLfaGyyrQRPN4MDpt3eNGw%3D"},
      {"message", std::string(100, 'k'), "%2F6jDef6uL2QTYAYKf%2Bpg1528mTI%3D"},
  };
  for (const auto& c : cases) EXPECT_EQ(SignHmacSha1(c.base, c.key), c.signature) << c.signature;
}

TEST(VimeoOAuthTest, RequestTokenStringsAndHeader) {
  const std::string parameters = RequestTokenParameters(kValues);
  EXPECT_EQ(parameters,
            "oauth_callback=oob&oauth_consumer_key=ck&oauth_nonce=n0nce&oauth_signature_method="
            "HMAC-SHA1&oauth_timestamp=1700000000&oauth_version=1.0");
  EXPECT_EQ(SignatureBaseString("https://vimeo.com/oauth/request_token", parameters),
            "GET&https%3A%2F%2Fvimeo.com%2Foauth%2Frequest_token&oauth_callback%3Doob%26oauth_"
            "consumer_key%3Dck%26oauth_nonce%3Dn0nce%26oauth_signature_method%3DHMAC-SHA1%26oauth_"
            "timestamp%3D1700000000%26oauth_version%3D1.0");
  EXPECT_EQ(SigningKey("cs", ""), "cs&");
  EXPECT_EQ(RequestTokenHeader(kValues, "S%3D"),
            "Authorization: OAuth realm=\"\",oauth_callback=\"oob\",oauth_consumer_key=\"ck\","
            "oauth_signature_method=\"HMAC-SHA1\",oauth_timestamp=\"1700000000\",oauth_nonce="
            "\"n0nce\",oauth_version=\"1.0\",oauth_signature=\"S%3D\"");
}

TEST(VimeoOAuthTest, AccessTokenStringsAndHeaderWithTheBlankBeforeTheVersion) {
  EXPECT_EQ(AccessTokenParameters(kValues),
            "oauth_consumer_key=ck&oauth_nonce=n0nce&oauth_signature_method=HMAC-SHA1&oauth_"
            "timestamp=1700000000&oauth_token=tok&oauth_verifier=ver&oauth_version=1.0");
  EXPECT_EQ(SigningKey("cs", "ts"), "cs&ts");
  EXPECT_EQ(AccessTokenHeader(kValues, "S"),
            "Authorization: OAuth realm=\"\",oauth_consumer_key=\"ck\",oauth_signature_method="
            "\"HMAC-SHA1\",oauth_timestamp=\"1700000000\",oauth_nonce=\"n0nce\",oauth_token="
            "\"tok\",oauth_verifier=\"ver\", oauth_version=\"1.0\",oauth_signature=\"S\"");
}

TEST(VimeoOAuthTest, RestStringsKeepTheTrailingSlashAndEncodeValuesTwice) {
  OAuthValues signedOut = kValues;
  signedOut.token.clear();
  const RestMethod method{"description=a%2Fb", "vimeo.videos.setDescription", "&video_id=42"};
  const std::string parameters = RestParameters(method, signedOut);
  EXPECT_EQ(parameters,
            "description=a%2Fb&method=vimeo.videos.setDescription&oauth_consumer_key=ck&oauth_"
            "nonce=n0nce&oauth_signature_method=HMAC-SHA1&oauth_timestamp=1700000000&oauth_token=&"
            "oauth_version=1.0&video_id=42");
  EXPECT_EQ(RestQuery(method), "description=a%2Fb&method=vimeo.videos.setDescription&video_id=42");
  const std::string base = SignatureBaseString("http://vimeo.com/api/rest/v2/", parameters);
  EXPECT_EQ(base,
            "GET&http%3A%2F%2Fvimeo.com%2Fapi%2Frest%2Fv2%2F&description%3Da%252Fb%26method%3D"
            "vimeo.videos.setDescription%26oauth_consumer_key%3Dck%26oauth_nonce%3Dn0nce%26oauth_"
            "signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000%26oauth_token%3D%26oauth_"
            "version%3D1.0%26video_id%3D42");
  EXPECT_EQ(SignHmacSha1(base, SigningKey("cs", "")), "rgrO9ppZzIJ40VrmSU%2B6rXmh6W8%3D");
  EXPECT_EQ(RestHeader(signedOut, "S"),
            "Authorization: OAuth realm=\"\",oauth_consumer_key=\"ck\",oauth_version=\"1.0\","
            "oauth_signature_method=\"HMAC-SHA1\",oauth_timestamp=\"1700000000\",oauth_nonce="
            "\"n0nce\",oauth_token=\"\",oauth_signature=\"S\"");
  EXPECT_EQ(RestQuery({"", "vimeo.videos.upload.getQuota", ""}),
            "method=vimeo.videos.upload.getQuota");
}

// A verifier taken from a crafted address cannot add fields to the header or parameters to the
// signed string.
TEST(VimeoOAuthTest, OutsideValuesStayInsideTheirField) {
  OAuthValues crafted = kValues;
  crafted.verifier = "v\",oauth_token=\"x&y=z";
  EXPECT_NE(
      AccessTokenHeader(crafted, "S").find("oauth_verifier=\"v%22%2Coauth_token%3D%22x%26y%3Dz\""),
      std::string::npos);
  EXPECT_NE(
      AccessTokenParameters(crafted).find("&oauth_verifier=v%22%2Coauth_token%3D%22x%26y%3Dz&"),
      std::string::npos);
}

TEST(VimeoOAuthTest, ApiValuesAreUtf8PercentEncodedWithUpperCaseDigitsAndTheirOwnCase) {
  const struct {
    std::u16string value;
    std::string encoded;
  } cases[] = {
      {u"Summer trip", "Summer%20trip"},
      {u":/!'()*,&+", "%3A%2F%21%27%28%29%2A%2C%26%2B"},
      {u"50% off", "50%25%20off"},
      {u"a,b", "a%2Cb"},
      {u"Zürich 東京", "Z%C3%BCrich%20%E6%9D%B1%E4%BA%AC"},
      {u"-._~AZaz09", "-._~AZaz09"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeApiValue(c.value), c.encoded) << c.encoded;
  EXPECT_EQ(EncodeApiValue(std::u16string(3000, u'é')).size(), 18000u) << "no length limit";
}

TEST(VimeoAnswersTest, FreeSpaceIsReadAsAClampedSigned32BitNumber) {
  const struct {
    std::u16string text;
    int32_t value;
  } cases[] = {{u"524288000", 524288000},
               {u"2147483648", 2147483647},
               {u"99999999999999999999", 2147483647},
               {u"-2147483649", -2147483647 - 1},
               {u" \t+12abc", 12},
               {u"abc", 0},
               {u"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseClampedInt32(c.text), c.value);
  EXPECT_EQ(ParseQuotaAnswer(u"<rsp stat=\"ok\"><user id=\"1\"><upload_space free=\"5368709120\"/>"
                             u"</user></rsp>"),
            2147483647.0);
  EXPECT_FALSE(ParseQuotaAnswer(u"<rsp stat=\"ok\"><user><upload_space free=\"5\"/></user></rsp>"));
  EXPECT_FALSE(ParseQuotaAnswer(u"<rsp stat=\"fail\"><err code=\"98\" msg=\"x\"/></rsp>"));
}

TEST(VimeoAnswersTest, ATicketNeedsItsIdAndMayLackItsEndpoint) {
  const auto ticket = ParseTicketAnswer(u"<rsp stat=\"ok\"><ticket id=\"t1\"/></rsp>");
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->id, "t1");
  EXPECT_EQ(ticket->endpoint, "");
  EXPECT_FALSE(ParseTicketAnswer(u"<rsp stat=\"ok\"><ticket endpoint=\"http://u/\"/></rsp>"));
  EXPECT_FALSE(ParseTicketAnswer(u"not xml"));
  EXPECT_EQ(ParseVideoIdAnswer(u"<rsp stat=\"ok\"><ticket id=\"t\" video_id=\"42\"/></rsp>"), "42");
  EXPECT_FALSE(ParseVideoIdAnswer(u"<rsp stat=\"ok\"><ticket id=\"t\"/></rsp>"));
}

TEST(VimeoAnswersTest, RedirectScannersKeepTheRestOfTheAddress) {
  const std::string address =
      "https://vimeo.com/oauth/confirmed?oauth_token=T&oauth_verifier=V&x=1";
  EXPECT_EQ(FindFormValue(address, "oauth_token="), "T");
  EXPECT_EQ(FindTrailingValue(address, "oauth_verifier="), "V&x=1");
  EXPECT_EQ(FindFormValue("oauth_token=A&oauth_token_secret=S", "oauth_token_secret="), "S");
  EXPECT_EQ(FindFormValue("oauth_token=last", "oauth_token="), "last");
  EXPECT_FALSE(FindTrailingValue(address, "oauth_callback="));
}

}  // namespace
}  // namespace onlineupload::vimeo
