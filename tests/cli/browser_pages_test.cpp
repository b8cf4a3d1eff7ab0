// browser_pages_test.cpp - what the command's browser reads from the sign-in pages: titles, the
// Allow or Deny link for an account, entities, and addresses resolved against the page.
#include <gtest/gtest.h>

#include "auto_consent.h"
#include "web_client.h"

namespace cli {
namespace {

// The shape of the sandbox's consent page.
const char* const kConsentPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Google - allow access?</title>"
    "</head>\n<body>\n<ul>\n"
    "<li><a id=\"allow-100\" href=\"/_sandbox/consent?dialog=%2Fo&amp;allow=1&amp;account=100\">"
    "Allow as Demo User</a></li>\n"
    "<li><a id=\"allow-200\" href=\"/_sandbox/consent?dialog=%2Fo&amp;allow=1&amp;account=200\">"
    "Allow as Large &amp; Long</a></li>\n</ul>\n"
    "<p><a id=\"deny\" href=\"/_sandbox/consent?dialog=%2Fo&amp;allow=0\">Deny</a></p></body>";

TEST(BrowserPages, ChoosesTheLinkAPersonWouldClick) {
  struct Case {
    bool allow;
    const char* account;
    const char* link;
  };
  const Case cases[] = {
      {true, "", "/_sandbox/consent?dialog=%2Fo&allow=1&account=100"},
      {true, "200", "/_sandbox/consent?dialog=%2Fo&allow=1&account=200"},
      {true, "Large & Long", "/_sandbox/consent?dialog=%2Fo&allow=1&account=200"},
      {true, "nobody", ""},
      {false, "", "/_sandbox/consent?dialog=%2Fo&allow=0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecisionLink(kConsentPage, ConsentChoice{c.allow, c.account}), c.link)
        << c.allow << " " << c.account;
  }
  EXPECT_EQ(DecisionLink("<p>Success</p>", ConsentChoice{}), "");
}

TEST(BrowserPages, ReadsTheTitleAsTheBrowserShowsIt) {
  EXPECT_EQ(PageTitle(kConsentPage), "Google - allow access?");
  EXPECT_EQ(PageTitle("<TITLE>\n  Success code=4/a&amp;b </TITLE>"), "Success code=4/a&b");
  EXPECT_EQ(PageTitle("<html><body>no title</body></html>"), "");
  EXPECT_EQ(PageTitle("<title>cut short"), "");
  EXPECT_EQ(UnescapeHtml("&lt;a&gt; &quot;b&quot; &#39;c&#39; &amp;amp;"), "<a> \"b\" 'c' &amp;");
}

TEST(BrowserPages, ResolvesLinksAndRedirectsAgainstThePage) {
  const char* base = "https://www.facebook.com/dialog/oauth?client_id=1";
  EXPECT_EQ(ResolveAddress(base, "/_sandbox/consent?x=1"),
            "https://www.facebook.com/_sandbox/consent?x=1");
  EXPECT_EQ(ResolveAddress(base, "http://vimeo.com/oauth/confirm?a=b"),
            "http://vimeo.com/oauth/confirm?a=b");
  EXPECT_EQ(ResolveAddress(base, "login_success.html#_=_"),
            "https://www.facebook.com/dialog/login_success.html#_=_");
  EXPECT_EQ(ResolveAddress("https://accounts.google.com", "/o/oauth2/approval"),
            "https://accounts.google.com/o/oauth2/approval");
}

}  // namespace
}  // namespace cli
