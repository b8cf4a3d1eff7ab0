// web_text_test.cpp - the sandbox's decoding of form fields, queries and addresses, which decides
// what the emulated services see.
#include "sandbox/web_text.h"

#include <gtest/gtest.h>

namespace onlineupload::sandbox {
namespace {

// Checks the text helpers with exact input and output pairs and no server. The parsing functions
// return a value that tests false on malformed input, so valid cases compare the decoded result
// while the loops expect each bad string to be refused whole, and print it on failure.
TEST(WebText, PercentDecodingIsStrict) {
  EXPECT_EQ(PercentDecode("a%2Fb%2fc+d", true).value(), "a/b/c d");
  EXPECT_EQ(PercentDecode("a+b", false).value(), "a+b");
  EXPECT_EQ(PercentDecode("%E2%82%AC", false).value(), "\xE2\x82\xAC");
  for (const char* bad : {"%", "%4", "%zz", "abc%2"}) EXPECT_FALSE(PercentDecode(bad, true)) << bad;
  EXPECT_EQ(PercentEncode("https://www.facebook.com/x y~"),
            "https%3A%2F%2Fwww.facebook.com%2Fx%20y~");
}

TEST(WebText, FormFieldsKeepOrderAndDecode) {
  const auto form =
      FormFields::Parse("client_id=1&redirect_uri=https%3A%2F%2Fa%2Fb&empty=&flag&x=1&x=2");
  ASSERT_TRUE(form);
  EXPECT_EQ(*form->Find("redirect_uri"), "https://a/b");
  EXPECT_EQ(*form->Find("empty"), "");
  EXPECT_EQ(*form->Find("flag"), "");
  // Find gives the first of repeated fields, here 1 rather than 2, while Count sees both. A field
  // without a value is an empty string, but an absent one is a null pointer.
  EXPECT_EQ(*form->Find("x"), "1");
  EXPECT_EQ(form->Count("x"), 2u);
  EXPECT_EQ(form->Find("missing"), nullptr);
  EXPECT_FALSE(FormFields::Parse("a=%G0"));
  EXPECT_FALSE(FormFields::Parse("=value"));
}

TEST(WebText, SplitsAbsoluteAddresses) {
  const auto url =
      SplitUrl("HTTPS://WWW.Facebook.com/dialog/oauth?client_id=1&redirect_uri=https://x/y#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, "www.facebook.com");
  EXPECT_EQ(url->port, 443);
  // The fragment is dropped, but the query stays in the target, undecoded. An address without a
  // path gets "/", as the next check shows.
  EXPECT_EQ(url->target, "/dialog/oauth?client_id=1&redirect_uri=https://x/y");
  EXPECT_EQ(SplitUrl("http://a:8080")->target, "/");
  EXPECT_EQ(SplitUrl("http://a:8080")->port, 8080);
  for (const char* bad :
       {"ftp://a/", "www.facebook.com/x", "http:///x", "http://a:0/", "http://a:99999/"}) {
    EXPECT_FALSE(SplitUrl(bad)) << bad;
  }
}

TEST(WebText, EscapesForHtmlAndJson) {
  EXPECT_EQ(EscapeHtml("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
  EXPECT_EQ(JsonString("a\"b\\c\n\x01\xC3\xA9"), "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\"");
}

}  // namespace
}  // namespace onlineupload::sandbox
